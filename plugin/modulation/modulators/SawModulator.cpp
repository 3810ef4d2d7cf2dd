/*
 * Computes a two-segment line wave directly from a 32-bit phase and a peak position, without
 * stored state. SHAPE is first turned into a peak by peakFor, and lineAt then gives the wave
 * between -1 and 1, which the unipolar and bipolar forms rescale. The icon is drawn separately
 * from its own sawtooth formula.
 */
#include "modulation/modulators/SawModulator.h"

namespace
{
constexpr float iconStroke = 4.5f;
constexpr float iconBase = 80.0f;
constexpr float iconSlope = 1.2f;
constexpr int iconTooth = 48;
constexpr int iconToothOffset = 25;
// SHAPE this close to either end means the falling ramp of this width.
constexpr double shapeEdge = 0.0001;
constexpr double edgeShape = 0.001;

const char* const sawHelp = "Saw/Tri LFO: This is an LFO that generates a signal that can smoothly morph "
                            "between a sawtooth, a triangle, and a ramp.";
const char* const shapeHelp =
    "Shape: This control determines the shape of the modulator's output, from ramp, to triangle, to saw, "
    "and then (at the very end) to ramp again. 0.0 = ramp, 0.5 = triangle, 0.98 = saw, 1.0 = ramp (again). "
    "It transitions smoothly to ramp at the very end to avoid abrupt direction flips when smoothly "
    "modulating this control.";

// A white disc carrying a black zigzag.
const char* const iconSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44">)"
                            R"(<circle cx="22" cy="22" r="21" fill="#ffffff"/>)"
                            R"(<path d="M6 28 L14 14 L14 30 L22 14 L22 30 L30 14 L30 30 L38 16" )"
                            R"(fill="none" stroke="#000000" stroke-width="2.5" stroke-linejoin="round"/>)"
                            R"(</svg>)";

} // namespace

SawModulator::SawModulator(ModulationManager& manager, ModulationComponent* frame)
    : ShapedModulatorLFO(manager, frame, "SHAPE", shapeHelp)
{
    finishShapedLFO("saw", "Saw/Tri LFO", sawHelp, iconSvg);
}

// Subtracts two parabolas, one shifted by the peak; their squared terms cancel, which leaves
// straight segments. With the peak at a quarter of the cycle, f is 0.5 and the divisor 0.75. At
// phase 0, d is -0.5 and e is 1, giving -0.75 / 0.75 = -1; at the peak, d is 1 and e is 0.5,
// giving +1.
float SawModulator::lineAt(std::uint32_t phase, std::uint32_t peak) noexcept
{
    // At either end of the cycle f would reach 0 or 2 and the divisor would become zero.
    const std::uint32_t m = juce::jlimit(lowestPeak, highestPeak, peak);
    // The unsigned subtraction wraps, so a phase before the peak is measured from the previous
    // cycle's peak.
    const float d = 3.0f - phaseToFloat(phase - m);
    const float e = 3.0f - phaseToFloat(phase);
    const float f = phaseToFloat(m) - 2.0f;
    return (d * d - e * e) / ((2.0f - f) * f);
}

float SawModulator::unipolarAt(std::uint32_t phase, std::uint32_t peak) noexcept
{
    return 0.5f * lineAt(phase, peak) + 0.5f;
}

float SawModulator::bipolarAt(std::uint32_t phase, std::uint32_t peak) noexcept
{
    return (float)(0.5 * (double)lineAt(phase, peak));
}

std::uint32_t SawModulator::peakFor(float shape) noexcept
{
    double w = (double)shape;
    // Written as a negated range test so that NaN, which fails both comparisons, also takes the
    // edge value. SHAPE 0.5 passes and puts the peak at half a cycle, while 0 and 1 both become
    // 0.001.
    if (!(w >= shapeEdge && w <= 1.0 - shapeEdge))
        w = edgeShape;
    return gam::round32(w * cycle);
}

juce::Image SawModulator::createIcon(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g(image);
    juce::Path path;
    path.startNewSubPath(0.0f, 50.0f);
    // At x = 0 the remainder is 25 and y is 80 - 30 = 50, which meets the start point. The line
    // climbs to 23.6 at x = 22 and drops back to 80 at x = 23, where the remainder wraps to 0.
    for (int x = 0; x < iconSize; ++x)
        path.lineTo((float)x, iconBase - iconSlope * (float)((x + iconToothOffset) % iconTooth));
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(iconStroke));
    return image;
}
