/*
 * Computes a sine-like LFO wave from a cubic polynomial, so a tick needs no trigonometric call.
 * The tick methods advance an accumulator and pass its phase to the static wave functions, which
 * keep no state. The library sine is used for the icon alone.
 */
#include "modulation/modulators/SineModulator.h"

#include <cmath>

namespace
{
constexpr float iconStroke = 4.5f;
constexpr float iconMiddle = 50.0f;
constexpr float iconSwing = 30.0f;
constexpr float iconAngleScale = 2.0f * 3.147f;
constexpr float iconAngleStart = 3.145f;

const char* const sineHelp = "Sine LFO: This simple LFO generates a cyclical sine wave at a given frequency.";
} // namespace

SineModulator::SineModulator(ModulationManager& manager, ModulationComponent* frame)
    : ModulatorLFO(manager, frame)
{
    finishPanel(nullptr);
    id = "sine";
    name = "Sine LFO";
    helpText = TRANS(sineHelp);
    icon = std::make_unique<juce::DrawableImage>(createIcon(juce::Colours::white));
    applyColours();
}

// Subtracting 3 puts x = 0 at the middle of the cycle. x = -1 gives 1, x = -0.5 gives (3 - 1) *
// 0.25 = 0.5, and x = 0 gives 0.
float SineModulator::unipolarAt(std::uint32_t phase) noexcept
{
    const float x = phaseToFloat(phase) - 3.0f;
    return (3.0f - 2.0f * std::abs(x)) * x * x;
}

// The unipolar cubic less one half, multiplied out: x = -1 gives 0.5, x = 0.5 gives 0 and x = 0
// gives -0.5.
float SineModulator::bipolarAt(std::uint32_t phase) noexcept
{
    const float x = phaseToFloat(phase) - 3.0f;
    return (float)((double)(-1.0f - (4.0f * std::abs(x) - 6.0f) * x * x) * 0.5);
}

juce::Image SineModulator::createIcon(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g(image);
    juce::Path path;
    path.startNewSubPath(0.0f, iconMiddle);
    // Image y grows downwards and the start angle is about half a turn, so the curve rises first:
    // at x = 25, y is about 50 - 30 = 20.
    for (int x = 0; x < iconSize; ++x)
        path.lineTo((float)x,
                    iconMiddle + iconSwing * std::sin(iconAngleScale * (float)x / 100.0f + iconAngleStart));
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(iconStroke));
    return image;
}
