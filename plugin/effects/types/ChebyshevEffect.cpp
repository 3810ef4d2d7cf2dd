/*
 * Gives each Chebyshev harmonic its own amount slider and forwards the amounts to the shaping core
 * as gains. The sliders sit in an array whose index is also the core's harmonic index, so the two
 * must keep the same order and count. Resets and domain changes go to the base first and then to
 * the core.
 */
#include "effects/types/ChebyshevEffect.h"

#include "modulation/EffectSlider.h"
#include "processor/parameters/QMMixParameters.h"

namespace
{
const char* const harmonicWarning =
    ". A Chebyshev Harmonic will produce a perfect sine wave harmonic if the input is a sine wave of "
    "amplitude [-1.0, 1.0]. With any other input signal, the result is an unpredictable distortion, "
    "and the resulting timbres can vary widely from one input signal to the next. Note that some "
    "combinations of harmonics will dip in gain because of phase cancellation between them: for "
    "example, turning up both Harmonic 1 and Harmonic 3 at the same time.";
} // namespace

ChebyshevEffect::ChebyshevEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    // Indices start at 0 and labels at 1: slot 0 becomes "HARM 1" with a default of 1, and slot 2
    // becomes "HARM 3" with a default of 0. A new effect therefore starts with the first harmonic
    // alone.
    for (int i = 0; i < numHarmonics; ++i)
    {
        const juce::String n(i + 1);
        auto* weight = new QMParameterPercent("Amount " + n, i == 0 ? 1.0f : 0.0f, "Amount" + n);
        auto& slider = harmonics[(size_t)i];
        slider = makeSlider("HARM " + n, weight,
                            "Harmonic " + n + ": Sets the amplitude of harmonic # " + n + harmonicWarning);
        slider->shortLabel.setText(n, juce::dontSendNotification);
    }
    finishPanel();

    id = "chebyshev";
    displayName = "Chebyshev";
    category = 1;
    helpText =
        "Chebyshev: This is a multimode distortion unit based on Chebyshev polynomials. A Chebyshev "
        "polynomial turns a sine wave of unit amplitude into one of its harmonics; on any other input it "
        "gives an unpredictable distortion, and the timbres vary widely. Some combinations dip in gain "
        "through phase cancellation: for example, turning up harmonics 1 and 3 together.";
    // Must follow the loop above, because updateParameters dereferences each slider.
    updateParameters();
}

ChebyshevEffect::~ChebyshevEffect() = default;

// Slider "HARM 3" is index 2 and sets the gain at index 2; the amounts are passed on as they are,
// without normalising their sum.
void ChebyshevEffect::updateParameters()
{
    Effect::updateParameters();
    for (int i = 0; i < numHarmonics; ++i)
        core.setHarmonicGain(i, harmonics[(size_t)i]->getParameter()->getModulatedValue());
}

void ChebyshevEffect::reset()
{
    Effect::reset();
    core.reset();
}

void ChebyshevEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
