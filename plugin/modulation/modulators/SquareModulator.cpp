/*
 * Produces a two-level pulse by comparing the LFO's phase with a width in the same integer units.
 * The shaped LFO base calls widthFor on each refresh and passes the stored result back to the wave
 * functions on each tick. The wave functions are static and stateless, so they can be called
 * without a modulator.
 */
#include "modulation/modulators/SquareModulator.h"

namespace
{
constexpr float iconStroke = 4.5f;
constexpr float iconMiddle = 50.0f;
constexpr float iconSwing = 30.0f;
constexpr int iconHalf = 50;
constexpr int iconEnd = 99;
// WIDTH 0..1 spans this share of the cycle around one half.
constexpr double widthSpan = 0.98;

const char* const squareHelp =
    "Square LFO: This LFO generates a pulse wave, often known as a square wave. The "
    "width of this pulse wave can be modified.";
const char* const widthHelp = "Width: This control determines the pulse width of the modulator. At 50%, the "
                              "output will be high and low for equal amounts of time.";

// A white disc carrying a black pulse.
const char* const iconSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44">)"
                            R"(<circle cx="22" cy="22" r="21" fill="#ffffff"/>)"
                            R"(<path d="M5 22 L10 22 L10 13 L22 13 L22 31 L34 31 L34 22 L39 22" )"
                            R"(fill="none" stroke="#000000" stroke-width="2.5" stroke-linejoin="round"/>)"
                            R"(</svg>)";

} // namespace

SquareModulator::SquareModulator(ModulationManager& manager, ModulationComponent* frame)
    : ShapedModulatorLFO(manager, frame, "WIDTH", widthHelp)
{
    finishShapedLFO("square", "Square LFO", squareHelp, iconSvg);
}

// The comparison is strict: phase 0 is high for any width above 0, and the phase equal to the
// width is already low.
float SquareModulator::unipolarAt(std::uint32_t phase, std::uint32_t width) noexcept
{
    return phase < width ? 1.0f : 0.0f;
}

float SquareModulator::bipolarAt(std::uint32_t phase, std::uint32_t width) noexcept
{
    return phase < width ? 0.5f : -0.5f;
}

// Scales around one half so that neither end of the knob gives a constant output: 0 becomes 0.01,
// 0.5 stays 0.5 and 1 becomes 0.99 of the cycle. The input is not clamped here, so the range
// relies on a knob value within 0..1.
std::uint32_t SquareModulator::widthFor(float width) noexcept
{
    const float share = (float)(((double)width - 0.5) * widthSpan + 0.5);
    return gam::round32((double)share * cycle);
}

juce::Image SquareModulator::createIcon(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g(image);
    juce::Path path;
    path.startNewSubPath(0.0f, iconMiddle);
    for (int x = 0; x < iconSize; ++x)
    {
        // The ends rest on the middle line. Pixels 1 to 50 are high at y = 50 - 30 = 20, and 51 to
        // 98 are low at y = 80.
        const float s = x == 0 || x >= iconEnd ? 0.0f : (x <= iconHalf ? 1.0f : -1.0f);
        path.lineTo((float)x, iconMiddle - iconSwing * s);
    }
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(iconStroke));
    return image;
}
