/*
 * Sets up the panel, texts and icon of the follower that listens to the audio input. The level
 * detection, the smoothing and the SMOOTH knob come from the base class, and the header supplies
 * only the sample to follow.
 */
#include "modulation/modulators/InputFollowerModulator.h"

#include "modulation/ModulationSlider.h"
#include "modulation/modulators/ModulatorPanelKit.h"

namespace
{
const char* const smoothHelp = "Smooth: Determines how quickly the envelope follower responds to changes in "
                               "amplitude. Increase smoothing "
                               "if your modulation signal is too jumpy.";
const char* const modulatorHelp =
    "Input Follower: This generates a modulation signal based off of the plugin's audio input. The "
    "modulation signal is based on the amplitude of the input. The Smooth parameter can help remove jitter "
    "from the modulation.";
} // namespace

InputFollowerModulator::InputFollowerModulator(ModulationManager& m, ModulationComponent* f)
    : LevelFollowerModulator(m, f, smoothHelp)
{
    // The base constructor has already made the SMOOTH knob, so the panel can be closed after it
    // here.
    ModulatorPanelKit::endPanelAfter(*this, *smoothSlider, panelEndMargin);
    id = "inputFollower";
    name = "Follower";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::inputFollowerIcon);
    applyColours();
}
