/*
 * Turns one measure of the input's spectrum into a modulation signal, leaving the smoothing and
 * level handling to the level follower base. The combo's item is read and checked on each refresh
 * and stored in an atomic; followedInput then picks the matching field of the voice record it is
 * given. A new choice therefore takes effect at the next refresh. The item order, the Measure
 * values and the two text tables must stay in step.
 */
#include "modulation/modulators/SpectralFollowerModulator.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <array>
#include <cmath>

namespace
{
const char* const smoothHelp =
    "Smooth: Determines how quickly the envelope follower responds to changes in the spectrum. Increase "
    "smoothing if your modulation signal is too jumpy.";
const char* const modulatorHelp =
    "Spectral Follower: Like the Input Follower, this modulator uses the plug-in's audio input to derive a "
    "modulation signal. While the Input Follower only uses the input's amplitude, the Spectral Follower "
    "analyzes the input's frequency content.";
// The index is the combo's item number and also the Measure value, so reordering these names
// without the enum would make a label select another measure.
const std::array<const char*, 4> modeNames{"Brightness", "Darkness", "Noisiness", "Tonalness"};
const std::array<const char*, 4> modeHelps{
    "Brightness: The follower output is related to the amount of high-frequency content in the signal. It is "
    "the inverse of Darkness.",
    "Darkness: The follower output is related to the amount of low-frequency content in the signal. It is "
    "the "
    "inverse of Brightness.",
    "Noisiness: The follower output is related to how much noise or unstable frequency content is present in "
    "the signal. It is the inverse of Tonalness.",
    "Tonalness: The follower output is related to how harmonically stable the input signal is. It is the "
    "inverse of Noisiness."};
} // namespace

SpectralFollowerModulator::SpectralFollowerModulator(ModulationManager& m, ModulationComponent* f)
    : LevelFollowerModulator(m, f, smoothHelp)
{
    auto* parameter = new QMParameterComboBox("AnalysisMode", 0.0f, (int)modeNames.size(), "AnalysisMode");
    for (size_t i = 0; i < modeNames.size(); ++i)
        parameter->setItemText((int)i, modeNames[i]);
    parameter->setValue(0.0f);
    analysisMode = std::make_unique<QMRadioCombo>("AnalysisMode", parameter, radioWidth, &m, 1, false);
    // Joins the help of all four modes into one tooltip, a line for each; trimEnd drops the
    // newline left after the last.
    juce::String help;
    for (auto* text : modeHelps)
        help << TRANS(text) << "\n";
    analysisMode->setTooltip(help.trimEnd());
    addAndMakeVisible(*analysisMode);
    addRadioCombo(analysisMode.get());
    // The panel is first ended after the smoothing knob, then widened below, because the combo
    // sits to the right of that knob. fullWidth has to be updated along with the size.
    ModulatorPanelKit::endPanelAfter(*this, *smoothSlider, panelEndMargin);
    analysisMode->setTopLeftPosition(smoothSlider->getRight(), radioY);
    fullWidth = (float)(analysisMode->getRight() + panelEndMargin);
    setSize((int)fullWidth, getHeight());

    id = "spectralFollower";
    name = "Spectral Follower";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::spectralFollowerIcon);
    applyColours();
}

SpectralFollowerModulator::~SpectralFollowerModulator()
{
    // The list holds a plain pointer to the combo, so the entry is removed before the combo is
    // destroyed; otherwise the base would be left with a dangling pointer.
    radioCombos.removeFirstMatchingValue(analysisMode.get());
    analysisMode.reset();
}

int SpectralFollowerModulator::getAnalysisMode() const noexcept
{
    const float scaled = analysisMode->getParameter()->getScaledValue();
    // Converting a NaN or an infinity to int is undefined, so such a value selects brightness. The
    // cast truncates: 2.9 selects item 2.
    return std::isfinite(scaled) ? (int)scaled : brightness;
}

void SpectralFollowerModulator::refreshParameters()
{
    LevelFollowerModulator::refreshParameters();
    const int mode = getAnalysisMode();
    // A mode outside 0..3 is stored as brightness, so readers of the measure see a valid value.
    // Relaxed order is enough because no other data is published with it.
    measure.store(mode >= brightness && mode <= tonalness ? mode : brightness, std::memory_order_relaxed);
}

float SpectralFollowerModulator::followedInput(const QMVoiceRecord& input) const
{
    // Each pair of opposite modes reads two separate fields of the record; nothing is inverted
    // here.
    switch (getFollowedMeasure())
    {
    case darkness:
        return input.centroidLevel;
    case noisiness:
        return input.flatness;
    case tonalness:
        return input.flatnessLevel;
    default:
        return input.centroid;
    }
}

void SpectralFollowerModulator::resetToDefaults()
{
    LevelFollowerModulator::resetToDefaults();
    auto* p = analysisMode->getParameter();
    // Goes through the notifying setter, unlike the plain setValue in the constructor. The stored
    // measure follows at the next refresh.
    p->setValueAndNotify(p->getDefaultValue());
}
