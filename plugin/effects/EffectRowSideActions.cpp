/*
 * Passes row-wide commands and queries on to one EffectRow and keeps no effect list of its own:
 * effects are looked up through the row's frames on each call. The row's frames belong to the
 * message thread, so these calls do too.
 */
#include "effects/EffectRowSideActions.h"

#include "effects/EffectComponent.h"
#include "effects/EffectRow.h"
#include "processor/QMPluginProcessor.h"
#include "processor/presets/QMEffectRowPresetManager.h"

void EffectRowSideActions::randomizeAll()
{
    row.randomizeAll();
}

void EffectRowSideActions::shuffleEffects()
{
    row.shuffleEffects();
}

// Pointers in frame order. The row owns the effects and frees removed ones later, so don't hold
// these across a removal.
std::vector<const Effect*> EffectRowSideActions::listEffects() const
{
    std::vector<const Effect*> effects;
    for (int i = 0; i < row.getNumFrames(); ++i)
        effects.push_back(row.getFrame(i)->getEffect());
    return effects;
}

// Matches by address; an effect no frame holds leaves the row unchanged.
void EffectRowSideActions::removeEffect(const Effect* effect)
{
    for (int i = 0; i < row.getNumFrames(); ++i)
        if (auto* frame = row.getFrame(i); frame->getEffect() == effect)
        {
            row.removeEffect(frame, true);
            // Stop here: the removal changes the frames this loop indexes.
            return;
        }
}

void EffectRowSideActions::copyRow()
{
    row.copyRow();
}

void EffectRowSideActions::pasteRow()
{
    row.pasteRow();
}

void EffectRowSideActions::lockAll()
{
    row.lockAll();
}

void EffectRowSideActions::unlockAll()
{
    row.unlockAll();
}

void EffectRowSideActions::resetAllToDefaults()
{
    row.resetAllToDefaults();
}

void EffectRowSideActions::setAllSwitchesOn(bool on)
{
    row.setAllEnableButtons(on);
}

void EffectRowSideActions::setAllMinimised(bool minimised)
{
    row.setAllMinimised(minimised);
    // Minimised frames are narrower, so they are placed again after switching.
    row.updateLayout();
}

bool EffectRowSideActions::isMinimised() const
{
    return row.isMinimised();
}

void EffectRowSideActions::setMinimised(bool minimised)
{
    row.setMinimised(minimised);
}

int EffectRowSideActions::getNumRows() const
{
    return (int)row.getProcessor().getEffectRows().size();
}

QMPresetManager* EffectRowSideActions::getPresetManager()
{
    return &row.getPresetManager();
}

bool EffectRowSideActions::isLabelHighlighted() const
{
    // True only while the row's drag order is non-empty.
    return row.isReordering();
}
