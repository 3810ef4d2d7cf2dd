/*
 * Each sample goes through the function that mode selects and is then held to -1..1. The modes
 * read either amount itself or the quantStep and dustMask that setBits derives from it, so amount
 * has to change through setBits for them to agree. A changed amount also switches the crossfade
 * towards 1, but no mixing happens in the processing calls.
 */
#include "dsp/shapers/QMMultimodeBitcrusher.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
constexpr float silentBelow = 0.0001f;
constexpr float passAbove = 0.999f;

float clampUnit(float v)
{
    return std::clamp(v, -1.0f, 1.0f);
}

// Truncation toward zero, saturated to the int range so that wild inputs stay defined.
int truncToInt(double v)
{
    // Written as a negated test so that NaN, which fails every comparison, enters this branch too.
    if (!(v > double(std::numeric_limits<int>::min())))
        return std::isnan(v) ? 0 : std::numeric_limits<int>::min();
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(v);
}

// Bit patterns read back as floats may land in the subnormal range.
float flushSubnormal(float v)
{
    return std::fpclassify(v) == FP_SUBNORMAL ? 0.0f : v;
}
} // namespace

QMMultimodeBitcrusher::QMMultimodeBitcrusher()
{
    dustMask = std::bit_cast<std::uint32_t>(0.001f);
}

void QMMultimodeBitcrusher::reset()
{
    crossfade.reset();
}

void QMMultimodeBitcrusher::clear()
{
    // The settings as built, so the next setBits applies and switches the crush in as on a new one.
    amount = 0.0f;
    bitDepth = 0.0f;
    quantStep = 1.0f;
    dustMask = std::bit_cast<std::uint32_t>(0.001f);
    crossfade.clear();
}

void QMMultimodeBitcrusher::setDomain(gam::Domain& d)
{
    crossfade.setDomain(d);
}

void QMMultimodeBitcrusher::setBits(float newAmount)
{
    // The AND and XOR masks divide by a value that reaches 0 below amount 0.
    const float a = std::isnan(newAmount) ? 0.0f : std::clamp(newAmount, 0.0f, 1.0f);
    // A new or cleared object already holds amount 0, so setBits(0) returns here and leaves the
    // crossfade unswitched.
    if (a == amount)
        return;
    amount = a;
    bitDepth = 15.0f * a;
    quantStep = std::pow(0.5f, 15.0f * a);
    dustMask = std::bit_cast<std::uint32_t>(std::clamp(a, 0.001f, 1.0f));
    crossfade.switchTo(1.0f);
}

float QMMultimodeBitcrusher::crush(float x) const
{
    // Rounds to the nearest multiple of quantStep. Amount 0.2 gives 2^-3 = 0.125, so 0.3 becomes
    // floor(2.9) * 0.125 = 0.25.
    return std::floor(x / quantStep + 0.5f) * quantStep;
}

float QMMultimodeBitcrusher::bitAndMode(float x) const
{
    if (std::fabs(x) < silentBelow)
        return 0.0f;
    const double b = (double(x) + 1.0) * 32767.0;
    // m runs from 1 at amount 0 to 65535 at amount 1, so the division below never meets zero. The
    // AND cannot exceed m, which keeps r within 0..1.
    const auto m = std::uint32_t(truncToInt(amount * 65534.0f + 1.0f));
    const float r = float(std::uint32_t(truncToInt(b)) & m) / float(m);
    const float out = clampUnit((r - 0.5f) * 2.0f);
    return amount <= 0.5f ? -out : out;
}

float QMMultimodeBitcrusher::bitXorMode(float x) const
{
    const double b = (double(x) + 1.0) * 32767.0;
    // m runs from 32768 to 65535. At amount 1 the XOR flips all 16 bits, turning the ramp upside
    // down, and the factor -2 below turns it back: x = 0.5 gives v = 49151, then 16384 after the
    // XOR, and about 0.5 out.
    const auto m = std::uint16_t(truncToInt((amount * 0.5f + 0.5f) * 65534.0f + 1.0f));
    const auto v = std::uint16_t(truncToInt(b + 1.0));
    const float r = float(v ^ m) / float(m);
    return clampUnit((r - 0.5f) * -2.0f);
}

float QMMultimodeBitcrusher::bentMode(float x) const
{
    if (amount > passAbove)
        return x;
    if (std::fabs(x) < silentBelow)
        return 0.0f;
    const auto c = std::int16_t(truncToInt(double(x * 32768.0f)));
    const auto d = std::int16_t(truncToInt(double((1.0f - amount) * 16383.0f)));
    // d is at most 16383, so twice it still fits 16 bits. As d reaches 0, the XOR, mask and offset
    // all stop changing c.
    const auto twiceD = std::int16_t(2 * d);
    const auto out = std::int16_t(((c ^ twiceD) & ~d) + (d >> 1));
    return float(out) * (1.0f / 32768.0f);
}

float QMMultimodeBitcrusher::crisprMode(float x) const
{
    const int kept = truncToInt(double(amount * 23.0f));
    // Marks the low mantissa bits to drop. Amount 0 drops all 23, leaving sign and exponent, so
    // 0.75 becomes 0.5; amount 1 drops none.
    const std::uint32_t cleared = (std::uint32_t(1) << (23 - kept)) - 1u;
    return flushSubnormal(std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) & ~cleared));
}

float QMMultimodeBitcrusher::dustMode(float x) const
{
    if (amount > passAbove)
        return x;
    // dustMask is the pattern of a positive float, so the AND strips the sign bit and the next
    // line has to put it back.
    const float v = std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) & dustMask);
    return clampUnit(flushSubnormal(x < 0.0f ? -v : v));
}

float QMMultimodeBitcrusher::processSample(float x) const
{
    switch (mode)
    {
    case bitAnd:
        return bitAndMode(x);
    case bitXor:
        return bitXorMode(x);
    case bent:
        return bentMode(x);
    case crispr:
        return crisprMode(x);
    case dust:
        return dustMode(x);
    default:
        return crush(x);
    }
}

StereoFrame QMMultimodeBitcrusher::processStereo(StereoFrame in) const
{
    return {processMono(in.left), processMono(in.right)};
}

float QMMultimodeBitcrusher::processMono(float x) const
{
    return clampUnit(processSample(x));
}
