/*
 * Bends each sample with a rational curve and then offsets it by its sign. updateParameters turns
 * the two sliders into the coefficients k and o, which the process methods read directly with no
 * smoothing. The stages keep no state between samples, so channels can share them.
 */
#include "effects/types/VeskShapeEffect.h"

#include "modulation/EffectSlider.h"
#include "processor/parameters/QMMixParameters.h"

#include <cmath>

namespace
{
// Keeps the sign and flattens the response around the centre: 0.5 gives 0.25 and -0.5 gives -0.25.
float signedSquare(float v)
{
    return v > 0.0f ? v * v : -(v * v);
}
} // namespace

VeskShapeEffect::VeskShapeEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    auto makeBipolar = [this](const char* label, const char* name, const char* tooltip)
    {
        auto* parameter = new QMParameterPercentBipolar(name, 0.5f, name);
        // Randomising stays in a narrow band around the default of 0.5, away from the harsh ends.
        parameter->randomMinimum = 0.35f;
        parameter->randomMaximum = 0.65f;
        auto slider = makeSlider(label, parameter, tooltip);
        slider->knob->setDisplayFlag(true);
        return slider;
    };
    shapeSlider = makeBipolar("SHAPE", "Shape",
                              "Shape: Sets the intensity of the waveshaping effect. 12 o'clock is neutral. "
                              "Clockwise will turn the signal "
                              "into a squarewave, while counter-clockwise will turn the signal into a "
                              "needle. Quieter signals will drop to "
                              "silence when using the needle shape, so be sure to use a loud signal if you "
                              "want to use the needle side.");
    splitSlider = makeBipolar("SPLIT", "Split",
                              "Split: Adds DC bias to the positive and negative components of the signal in "
                              "opposite amounts. 12 o'clock is neutral.");
    finishPanel();

    id = "veskShape";
    displayName = "Vesk Shape";
    category = 1;
    helpText =
        "Vesk Shape: This effect uses the waveshaping algorithm from Vesk. The SHAPE parameter takes a "
        "waveform and either round it upwards toward a square shape or downwards toward a needle shape. The "
        "SPLIT parameter is an aggressive control that adds symmetrical DC bias to the positive and negative "
        "components of the signal. This effectively adds a square wave to the signal.";
    updateParameters();
}

VeskShapeEffect::~VeskShapeEffect() = default;

void VeskShapeEffect::updateParameters()
{
    Effect::updateParameters();
    const float s = shapeSlider->getParameter()->getModulatedValue();
    const float squared = s * s;
    // The scale of 0.99 keeps k off 1 and -1 for settings within that range; at either value a
    // divisor in shape would be zero.
    k = (float)((double)(s > 0.0f ? squared : -squared) * shapeScale);
    o = signedSquare(splitSlider->getParameter()->getModulatedValue());
}

float VeskShapeEffect::shape(float x, float k) noexcept
{
    // Written as a negated comparison so that NaN also leaves here unchanged.
    if (!(std::fabs((double)x) >= silenceBelow))
        return x;
    const double c = k;
    const auto a = (float)(4.0 * c / ((c + 1.0) * (1.0 - c)));
    const auto b = (float)((1.0 - c) / (c + 1.0));
    // Full scale maps to itself, as numerator and denominator are then equal, and k = 0 gives a =
    // 0, b = 1 and y = x. With k = -0.5, a is -2.667 and b is 3, so 0.5 falls to 0.1 and the
    // denominator reaches zero at 1.125.
    const float y = ((a + b) * x) / (std::fabs(x) * a + b);
    // A needle shape's denominator crosses zero just above full scale: keep the peak there at full scale,
    // with the sign the formula gives.
    if (k < 0.0f && !(std::fabs(y) <= 1.0f))
        return std::copysign(1.0f, y);
    return y;
}

float VeskShapeEffect::split(float x, float o) noexcept
{
    // Near-silence gets no offset, so a silent input stays silent instead of turning into a
    // constant.
    if (!(std::fabs((double)x) >= silenceBelow))
        return x;
    if (x < 0.0f)
        return x - o;
    if (x > 0.0f)
        return x + o;
    return x;
}
