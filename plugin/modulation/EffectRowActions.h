#pragma once

#include <vector>

class Effect;
class QMPresetManager;

// What an effect row's side strip asks of its row: the commands of the row menu and of the strip's
// buttons. The effect row implements it; the strip holds no other knowledge of the row.
class EffectRowActions
{
public:
    virtual ~EffectRowActions() = default;

    virtual void randomizeAll() = 0;
    virtual void shuffleEffects() = 0;
    // The effects listed now, in row order; one leaving with a fade may still be listed.
    virtual std::vector<const Effect*> listEffects() const = 0;
    virtual void removeEffect(const Effect* effect) = 0;
    virtual void copyRow() = 0;
    virtual void pasteRow() = 0;
    virtual void lockAll() = 0;
    virtual void unlockAll() = 0;
    virtual void resetAllToDefaults() = 0;
    // Every effect frame's on/off switch takes the state, with notification.
    virtual void setAllSwitchesOn(bool on) = 0;
    // Every effect frame's minimised flag, then the row's layout.
    virtual void setAllMinimised(bool minimised) = 0;
    virtual bool isMinimised() const = 0;
    virtual void setMinimised(bool minimised) = 0;
    // How many effect rows the processor has.
    virtual int getNumRows() const = 0;
    // The row's preset manager; nullptr when it has none.
    virtual QMPresetManager* getPresetManager() = 0;
    // True while the row is in one of its states that darken the strip's label.
    virtual bool isLabelHighlighted() const = 0;
};
