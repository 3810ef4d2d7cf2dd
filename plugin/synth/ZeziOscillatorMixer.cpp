/*
 * Combines one frame from each oscillator section into a single frame. mixStereo calls mix per
 * channel; mix steps the blend smoother and hands the pair to mixIn, which picks the mode's
 * formula. Compare, Terrain, Bitter and Ash treat the blend as a position along a list of
 * combining functions and crossfade the two neighbours. A mode change while on goes through
 * startGlide, after which glideMix runs the old and new modes together until the ramp ends.
 */
#include "synth/ZeziOscillatorMixer.h"

#include "synth/CombiningOperators.h"
#include "synth/SampleCodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace
{
// Splits s = b k into a row index and the fraction within it; false when the row lies outside 0..rows-1.
bool row(float b, float k, int rows, int& index, float& t)
{
    const float s = b * k;
    const float whole = std::floor(s);
    // Negated so that a NaN blend fails too, before the cast to int.
    if (!(whole >= 0.0f && whole < static_cast<float>(rows)))
        return false;
    index = static_cast<int>(whole);
    t = s - whole;
    return true;
}

float crossfade(float a, float b, float t)
{
    return a + t * (b - a);
}

// Just under the row count, so that a blend of 1 stays in the last row: 6.995 gives row 6 at
// 0.995, where a full 7 would be refused by row() and come out as silence.
constexpr float compareSteps = 6.995f;
constexpr float terrainSteps = 4.995f;
constexpr float bitterSteps = 6.995f;
constexpr float ashSteps = 3.995f;
// 44/7 in single precision.
constexpr float terrainScale = 6.285714f;

// Index 7 takes the default and is reached only as the upper neighbour of row 6.
float compareFunction(int i, float x, float y)
{
    using namespace combine;
    switch (i)
    {
    case 0:
        return x + y;
    case 1:
        return positiveOrBothNegative(x, y);
    case 2:
        return positivePlusNegative(x, y);
    case 3:
        return positiveElseNegative(x, y);
    case 4:
        return x > 0.05f ? x : y;
    case 5:
        return std::fabs(y) > std::fabs(x) ? y : x;
    case 6:
        // The louder input decides the sign: x = 0.5 and y = -0.25 give -0.5, swapped they give
        // 0.5.
        return std::fabs(y) > std::fabs(x) ? std::fabs(y) : -std::fabs(x);
    default:
        return parabolicDifference(x, y);
    }
}

float chebyshev4(float v)
{
    // Fourth Chebyshev polynomial, 8v^4 - 8v^2 + 1, which stays within -1..1 for inputs in that
    // range; v = 0.5 gives 0.5 - 2 + 1 = -0.5.
    const float v2 = 8.0f * v * v;
    return v2 * v * v - v2 + 1.0f;
}

float terrainFunction(int i, float x, float y)
{
    const float px = terrainScale * x;
    const float py = terrainScale * y;
    switch (i)
    {
    case 0:
        return x + y;
    case 1:
        return combine::parabolicDifference(x, y);
    case 2:
        return chebyshev4(x) * chebyshev4(y);
    case 3:
        return std::sin(3.0f * y * py) * std::sin(3.0f * x * px);
    case 4:
        return std::sin(3.0f * x * py) * std::sin(3.0f * x * px);
    default:
        return std::sin(10.0f * y * py) * std::sin(px);
    }
}

constexpr double twoToMinus31 = 1.0 / 2147483648.0;

// Y's bits where the mask is set, the shifted X's elsewhere, read as an unsigned number times 2^-31.
float merge(std::uint32_t shiftedX, std::uint32_t shiftedY, std::uint32_t mask)
{
    // Read as unsigned, the result runs from 0 to 2, while the signed OR and XOR in bitterFunction
    // stay within -1..1.
    const std::uint32_t r = (shiftedX & ~mask) | (shiftedY & mask);
    return static_cast<float>(static_cast<double>(r) * twoToMinus31);
}

float bitterFunction(int i, float x, float y)
{
    // A sample of 1 or more scales past the 32-bit range and gets the code of -1, 0x80000000.
    const auto X = static_cast<std::uint32_t>(samplecode::signed31(x));
    const auto Y = static_cast<std::uint32_t>(samplecode::signed31(y));
    switch (i)
    {
    case 0:
        return x + y;
    case 1:
        return combine::interleaveBits(x, y);
    case 2:
        return merge(X << 1, Y >> 1, 0x55555555u);
    case 3:
        return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(X | Y)) * twoToMinus31);
    case 4:
        return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(X ^ Y)) * twoToMinus31);
    case 5:
        return merge(X << 2, Y >> 2, 0x33333333u);
    case 6:
        return combine::notOrShift(x, y);
    default:
        return combine::compareInvert(x, y);
    }
}

bool crosses(float now, float previous)
{
    // Leaving an exact zero counts as a crossing and landing on one does not, so 0.2, 0, -0.1
    // counts once.
    return (now > 0.0f && previous <= 0.0f) || (now < 0.0f && previous >= 0.0f);
}
} // namespace

const char* ZeziOscillatorMixer::getModeName(int m)
{
    static constexpr std::array<const char*, numModes> names = {
        "Linear XFade", "Equal XFade", "Min-Max", "Ring Mod", "Compare", "Terrain", "Bitter", "Ash"};
    return m >= 0 && m < numModes ? names[static_cast<size_t>(m)] : names[0];
}

float ZeziOscillatorMixer::mix(float x, float y)
{
    // Off, neither the blend nor a running glide advances; the glide resumes where it stood.
    if (!on)
        return x + y;
    const float b = blend.getNextValue();
    if (gliding) [[unlikely]]
        return glideMix(x, y, b);
    return mixIn(mode, x, y, b);
}

float ZeziOscillatorMixer::mixIn(int m, float x, float y, float b)
{
    switch (m)
    {
    case equalXFade:
        return MixerEqualFade(b)(x, y);
    case minMax:
    {
        const float low = combine::minOf(x, y);
        // x = 0.2, y = -0.4 and b = 0.25 give -0.4 + 0.25 * 0.6 = -0.25.
        return low + b * (combine::maxOf(x, y) - low);
    }
    case ringMod:
    {
        const float d = combine::digitalRing(x, y);
        return d + b * (combine::diodeRing(x, y) - d);
    }
    case compare:
        return mixCompare(x, y, b);
    case terrain:
        return mixTerrain(x, y, b);
    case bitter:
        return mixBitter(x, y, b);
    case ash:
        return mixAsh(x, y, b);
    default:
        return MixerLinearFade{b}(x, y);
    }
}

float ZeziOscillatorMixer::glideMix(float x, float y, float b)
{
    // Both modes run, so Ash's hold state follows the signal through the glide either way.
    const float from = mixIn(glideFrom, x, y, b);
    const float to = mixIn(mode, x, y, b);
    const float t = glide.getNextValue();
    if (!glide.rampFinished)
        return from + t * (to - from);
    // A mode set during the glide was only stored; its own glide starts here, from the mode just
    // reached.
    gliding = false;
    if (setModeValue != mode)
        startGlide(setModeValue);
    return to;
}

void ZeziOscillatorMixer::setMode(int newMode)
{
    // Stored before the early return, since glideMix and settle read it to find the latest
    // request.
    setModeValue = newMode;
    if (gliding || newMode == mode)
        return;
    // Off, the mixer adds whatever the mode: nothing to glide.
    if (!on)
    {
        mode = newMode;
        return;
    }
    startGlide(newMode);
}

void ZeziOscillatorMixer::startGlide(int to)
{
    // Read before mode is overwritten. Callers pass a mode other than the current one, so Ash runs
    // in at most one of the two mixes and its hold state advances once per call.
    glideFrom = mode;
    mode = to;
    gliding = true;
    glide.jumpTo(0.0f);
    glide.setTarget(1.0f);
}

void ZeziOscillatorMixer::settle()
{
    blend.reset();
    if (!gliding)
        return;
    glide.jumpTo(1.0f);
    gliding = false;
    // Jumps past the glide's own target when a later mode was waiting.
    mode = setModeValue;
}

void ZeziOscillatorMixer::clear()
{
    heldOscillator1 = heldOscillator2 = previousOscillator1 = previousOscillator2 = 0.0f;
    lastOutput = {};
    settle();
}

StereoFrame ZeziOscillatorMixer::mixStereo(StereoFrame a, StereoFrame b)
{
    if (!on)
        return {a.left + b.left, a.right + b.right};
    const float left = mix(a.left, b.left);
    const float right = a.left == a.right && b.left == b.right ? left : mix(a.right, b.right);
    lastOutput = {left, right};
    return lastOutput;
}

namespace
{
// Blends row i of a table of combining functions into row i + 1, as the blend picks them.
template <typename Function>
float mixRows(float x, float y, float b, float steps, int rows, Function function)
{
    int i;
    float t;
    // A blend outside the rows, or NaN, gives silence.
    if (!row(b, steps, rows, i, t))
        return 0.0f;
    return crossfade(function(i, x, y), function(i + 1, x, y), t);
}
} // namespace

// Compare's and Terrain's polynomials are shaped for inputs within -1..1 and grow with their fifth power
// beyond it, so a kind that swings further (Crackle, Dust) is held there first.
float ZeziOscillatorMixer::mixCompare(float x, float y, float b) const
{
    return mixRows(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f), b, compareSteps, 7,
                   compareFunction);
}

float ZeziOscillatorMixer::mixTerrain(float x, float y, float b) const
{
    return mixRows(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f), b, terrainSteps, 5,
                   terrainFunction);
}

float ZeziOscillatorMixer::mixBitter(float x, float y, float b) const
{
    return mixRows(x, y, b, bitterSteps, 7, bitterFunction);
}

float ZeziOscillatorMixer::mixAsh(float x, float y, float b)
{
    // Sample-and-hold of each oscillator at the other's zero crossings.
    if (crosses(y, previousOscillator2))
        heldOscillator1 = x;
    previousOscillator2 = y;
    if (crosses(x, previousOscillator1))
        heldOscillator2 = y;
    previousOscillator1 = x;

    const std::array<float, 5> mixes = {x + y, heldOscillator1 + y, heldOscillator1, heldOscillator2,
                                        x + heldOscillator2};
    int i;
    float t;
    if (!row(b, ashSteps, 4, i, t))
        return 0.0f;
    // At b = 0.5 the position is 1.9975, so the output is almost wholly heldOscillator1.
    return crossfade(mixes[static_cast<size_t>(i)], mixes[static_cast<size_t>(i) + 1], t);
}
