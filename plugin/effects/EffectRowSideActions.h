#pragma once

#include "modulation/EffectRowActions.h"

class EffectRow;

// What the effect row's side strip asks of the row, carried out on the row and its frames.
class EffectRowSideActions : public EffectRowActions
{
public:
    explicit EffectRowSideActions(EffectRow& row) : row(row) {}

    void randomizeAll() override;
    void shuffleEffects() override;
    std::vector<const Effect*> listEffects() const override;
    void removeEffect(const Effect* effect) override;
    void copyRow() override;
    void pasteRow() override;
    void lockAll() override;
    void unlockAll() override;
    void resetAllToDefaults() override;
    void setAllSwitchesOn(bool on) override;
    void setAllMinimised(bool minimised) override;
    bool isMinimised() const override;
    void setMinimised(bool minimised) override;
    int getNumRows() const override;
    QMPresetManager* getPresetManager() override;
    bool isLabelHighlighted() const override;

private:
    EffectRow& row;
};
