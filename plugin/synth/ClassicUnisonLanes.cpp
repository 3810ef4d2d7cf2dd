// The vector forms are compiled once per instruction set (SSE4, AVX2, and AVX-512 on eight-lane
// registers): this file includes itself through foreach_target.h, and the CPU picks a form at run time.
// Built with -ffp-contract=off: a multiply followed by an add stays two roundings, as in the scalar kinds.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "synth/ClassicUnisonLanes.cpp"
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "synth/ClassicUnisonLanes.h"

#include <algorithm>
#include <limits>

HWY_BEFORE_NAMESPACE();
namespace classic_lanes
{
namespace HWY_NAMESPACE
{
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::CappedTag<float, ClassicUnisonLanes::maxCopies>;
using DH = hn::Half<DF>;
using DD = hn::Rebind<double, DH>;
using DU = hn::RebindToUnsigned<DF>;
using VF = hn::Vec<DF>;
using VD = hn::Vec<DD>;

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679490f;
constexpr float kQuarterPi = 0.78539816339745f;
constexpr double piD = 3.14159265358979323846;

// p folded into [-r, r) as the accumulating phases do it.
HWY_INLINE VF wrapPhase(VF p, float r)
{
    const DF df;
    const auto radius = hn::Set(df, r);
    const auto span = hn::Set(df, 2.0f * r);
    const auto outside = hn::Or(p >= radius, p < hn::Neg(radius));
    if (hn::AllFalse(df, outside))
        return p;
    auto q = p - span * hn::Floor((p + radius) / span);
    q = hn::IfThenElse(q >= radius, q - span, q);
    return hn::IfThenElse(outside, q, p);
}

HWY_INLINE VF wrapPi(VF x)
{
    const DF df;
    constexpr float twoPi = 6.28318530717959f;
    const auto pi = hn::Set(df, kPi);
    const auto span = hn::Set(df, twoPi);
    const auto outside = hn::Or(x >= pi, x < hn::Set(df, -kPi));
    if (hn::AllFalse(df, outside))
        return x;
    auto q = x - span * hn::Floor((x + pi) * hn::Set(df, 1.0f / twoPi));
    q = hn::IfThenElse(q >= pi, q - span, q);
    return hn::IfThenElse(outside, q, x);
}

HWY_INLINE VD wrapPiDouble(VD x)
{
    const DD dd;
    const auto pi = hn::Set(dd, piD);
    const auto outside = hn::Or(x >= pi, x < hn::Set(dd, -piD));
    if (hn::AllFalse(dd, outside))
        return x;
    const auto span = hn::Set(dd, 2.0 * piD);
    return hn::IfThenElse(outside, x - span * hn::Floor((x + pi) / span), x);
}

HWY_INLINE VF taylorSin7(VF x)
{
    const DF df;
    const auto x2 = x * x;
    return x *
           (hn::Set(df, 1.0f) - x2 * (hn::Set(df, 1.0f / 6.0f) -
                                      x2 * (hn::Set(df, 1.0f / 120.0f) - x2 * hn::Set(df, 1.0f / 5040.0f))));
}

HWY_INLINE VF taylorCos8(VF x)
{
    const DF df;
    const auto x2 = x * x;
    return hn::Set(df, 1.0f) - x2 * (hn::Set(df, 0.5f) - x2 * (hn::Set(df, 1.0f / 24.0f) -
                                                               x2 * (hn::Set(df, 1.0f / 720.0f) -
                                                                     x2 * hn::Set(df, 1.0f / 40320.0f))));
}

HWY_INLINE VF sinT7(VF x)
{
    const DF df;
    const auto small = hn::And(x<hn::Set(df, kQuarterPi), x> hn::Set(df, -kQuarterPi));
    const auto positive = x > hn::Zero(df);
    const auto halfPi = hn::Set(df, kHalfPi);
    const auto wide = taylorCos8(hn::IfThenElse(positive, x - halfPi, x + halfPi));
    return hn::IfThenElse(small, taylorSin7(x), hn::IfThenElse(positive, wide, hn::Neg(wide)));
}

HWY_INLINE VF sinPi9(VF x)
{
    const DF df;
    const auto x2 = x * x;
    return x * (hn::Set(df, 1.0f) - x2) *
           (hn::Set(df, 3.14152115f) +
            x2 * (hn::Set(df, -2.02477323f) +
                  x2 * (hn::Set(df, 0.517491658f) + x2 * hn::Set(df, -0.0636901296f))));
}

// The float in [4, 8) with the top 23 bits of u as its mantissa.
HWY_INLINE VF toFloat4To8(hn::Vec<DU> u)
{
    const DU du;
    const DF df;
    return hn::BitCast(df, hn::Or(hn::ShiftRight<9>(u), hn::Set(du, 0x40800000u)));
}

HWY_INLINE VF fadeStep(float* current, const float* target, const float* coefficient, size_t i)
{
    const DF df;
    const auto c = hn::LoadU(df, current + i);
    const auto t = hn::LoadU(df, target + i);
    const auto from = hn::IfThenZeroElse(hn::Abs(c) < hn::Set(df, 1.0e-6f), c);
    const auto next = (from - t) * hn::LoadU(df, coefficient + i) + t;
    hn::StoreU(next, df, current + i);
    return next;
}

// Of the double-precision arguments of the square's cosine and sine (one half of the copies): the
// cosine polynomial's argument, the sine polynomial's, and which of them applies (0 cosine, 1 sine,
// 2 negated cosine, 3 not finite).
struct SquareArguments
{
    hn::Vec<DH> cosine, sine, branch, kernel;
};

HWY_INLINE SquareArguments squareArguments(hn::Vec<DH> theta, hn::Vec<DH> evenBound)
{
    const DD dd;
    const DH dh;
    const auto t = hn::PromoteTo(dd, theta);
    auto x = t - hn::Set(dd, 0.5 * piD);
    const auto finite = hn::Abs(x) < hn::Set(dd, std::numeric_limits<double>::infinity());
    x = wrapPiDouble(x);
    const auto a = hn::Abs(x);
    const auto nearZero = a <= hn::Set(dd, 0.25 * piD);
    const auto nearHalf = a <= hn::Set(dd, 0.75 * piD);
    const auto cosine = hn::IfThenElse(nearZero, a, hn::Set(dd, piD) - a);
    const auto sine = hn::Set(dd, 0.5 * piD) - a;
    auto branch =
        hn::IfThenElse(nearZero, hn::Zero(dd), hn::IfThenElse(nearHalf, hn::Set(dd, 1.0), hn::Set(dd, 2.0)));
    branch = hn::IfThenElse(finite, branch, hn::Set(dd, 3.0));
    const auto kernel = wrapPiDouble(t * hn::PromoteTo(dd, evenBound));
    return {hn::DemoteTo(dh, cosine), hn::DemoteTo(dh, sine), hn::DemoteTo(dh, branch),
            hn::DemoteTo(dh, kernel)};
}

StereoFrame renderLanes(ClassicUnisonLanes::State& s, int copies, float p, float step, bool panMoved)
{
    const DF df;
    const hn::CappedTag<float, 2> d2;
    auto sum = hn::Zero(d2);
    const DH dh;
    const DU du;
    const size_t n = hn::Lanes(df);
    const auto epsilon = hn::Set(df, 1.0e-6f);
    const auto leak = hn::Set(df, 0.999f);
    for (size_t i = 0; i < static_cast<size_t>(copies); i += n)
    {
        // Main: sine to triangle.
        const auto sinePhase = wrapPhase(hn::Load(df, s.sinePhase.data() + i), 1.0f);
        hn::Store(wrapPhase(sinePhase + hn::Load(df, s.sineIncrement.data() + i), 1.0f), df,
                  s.sinePhase.data() + i);
        const auto sine = sinPi9(sinePhase);

        const auto before = hn::Load(du, s.trianglePhase.data() + i);
        const auto after = before + hn::Load(du, s.triangleIncrement.data() + i);
        hn::Store(after, du, s.trianglePhase.data() + i);
        const auto six = hn::Set(df, 6.0f);
        const auto two = hn::Set(df, 2.0f);
        const auto x0 = toFloat4To8(before) - six;
        const auto x1 = toFloat4To8(after) - six;
        const auto p0 = (hn::Abs(x0) - two) * x0;
        const auto p1 = (hn::Abs(x1) - two) * x1;
        const auto triangle = (p1 - p0) * hn::Set(df, -0.5f) * hn::Load(df, s.triangleScale.data() + i);

        const auto a = fadeStep(s.shapeCurrent.data(), s.shapeTarget.data(), s.shapeCoefficient.data(), i);
        const auto main = sine + (triangle - sine) * a;

        // SUB: band-limited saw.
        const auto sawTheta = wrapPhase(hn::Load(df, s.sawPhase.data() + i), kPi);
        hn::Store(wrapPhase(sawTheta + hn::Load(df, s.sawIncrement.data() + i), kPi), df,
                  s.sawPhase.data() + i);
        const auto d = sinT7(sawTheta * hn::Set(df, 0.5f));
        const auto sawPulse = (sinT7(wrapPi(sawTheta * hn::Load(df, s.sawKernel.data() + i))) - d) / d *
                              hn::Load(df, s.sawAmplitude.data() + i);
        const auto sawValue =
            hn::IfThenElse(hn::Abs(d) < epsilon, hn::Load(df, s.sawPeak.data() + i), sawPulse);
        const auto saw = hn::Load(df, s.sawIntegrator.data() + i) * leak + sawValue;
        hn::Store(saw, df, s.sawIntegrator.data() + i);

        // SUB: band-limited square, its arguments reduced in double precision.
        const auto theta = wrapPhase(hn::Load(df, s.squarePhase.data() + i), kPi);
        hn::Store(wrapPhase(theta + hn::Load(df, s.squareIncrement.data() + i), kPi), df,
                  s.squarePhase.data() + i);
        const auto bound = hn::Load(df, s.squareEvenBound.data() + i);
        const auto low = squareArguments(hn::LowerHalf(dh, theta), hn::LowerHalf(dh, bound));
        const auto high = squareArguments(hn::UpperHalf(dh, theta), hn::UpperHalf(dh, bound));
        const auto cosine = taylorCos8(hn::Combine(df, high.cosine, low.cosine));
        const auto branch = hn::Combine(df, high.branch, low.branch);
        auto sq =
            hn::IfThenElse(branch == hn::Zero(df), cosine,
                           hn::IfThenElse(branch == hn::Set(df, 1.0f),
                                          taylorSin7(hn::Combine(df, high.sine, low.sine)), hn::Neg(cosine)));
        sq = hn::IfThenZeroElse(branch == hn::Set(df, 3.0f), sq);
        const auto peak = hn::Load(df, s.squarePeak.data() + i);
        const auto halfPi = hn::Set(df, kHalfPi);
        const auto edge =
            hn::IfThenElse(hn::And(theta > hn::Neg(halfPi), theta < halfPi), peak, hn::Neg(peak));
        const auto squarePulse = sinT7(hn::Combine(df, high.kernel, low.kernel)) /
                                 (sq * hn::Load(df, s.squareNormaliser.data() + i));
        const auto squareValue = hn::IfThenElse(hn::Abs(sq) < epsilon, edge, squarePulse);
        const auto square = hn::Load(df, s.squareIntegrator.data() + i) * leak + squareValue;
        hn::Store(square, df, s.squareIntegrator.data() + i);

        const auto b =
            fadeStep(s.subShapeCurrent.data(), s.subShapeTarget.data(), s.subShapeCoefficient.data(), i);
        const auto sub = saw + (square - saw) * b;
        const auto c = fadeStep(s.blendCurrent.data(), s.blendTarget.data(), s.blendCoefficient.data(), i);
        const auto out = main + (sub - main) * c;

        // Pan: the copy's place right of p, clamped, through the bank's parabola; kept while p and the step
        // stay.
        auto leftGain = hn::Load(df, s.leftGain.data() + i);
        auto rightGain = hn::Load(df, s.rightGain.data() + i);
        if (panMoved)
        {
            const auto one = hn::Set(df, 1.0f);
            const auto place = hn::Load(df, s.copyIndex.data() + i) * hn::Set(df, step) + hn::Set(df, p);
            const auto pan =
                hn::IfThenElse(place < hn::Neg(one), hn::Neg(one), hn::IfThenElse(one < place, one, place));
            leftGain = (pan + hn::Load(df, s.panC3.data() + i)) * (hn::Load(df, s.panC2.data() + i) * pan) +
                       hn::Load(df, s.panC1.data() + i);
            rightGain = leftGain + pan;
            hn::Store(pan, df, s.pan.data() + i);
            hn::Store(leftGain, df, s.leftGain.data() + i);
            hn::Store(rightGain, df, s.rightGain.data() + i);
        }
        // Summed in copy order, left and right side by side in two lanes, as the copies' frames add up one
        // by one; copies past the count add +0, which leaves a sum that started at +0 as it is.
        const auto active = hn::FirstN(df, static_cast<size_t>(copies) - i);
        const auto left = hn::IfThenElseZero(active, out * leftGain);
        const auto right = hn::IfThenElseZero(active, out * rightGain);
        const auto lower = hn::InterleaveLower(df, left, right);
        const auto upper = hn::InterleaveUpper(df, left, right);
        alignas(32) float pairs[2 * ClassicUnisonLanes::maxCopies];
        if constexpr (hn::MaxLanes(DF()) == 8)
        {
            // Interleaving works within 128-bit blocks: put the blocks back in copy order.
            hn::Store(hn::ConcatLowerLower(df, upper, lower), df, pairs);
            hn::Store(hn::ConcatUpperUpper(df, upper, lower), df, pairs + n);
        }
        else
        {
            hn::Store(lower, df, pairs);
            hn::Store(upper, df, pairs + n);
        }
        for (size_t k = 0; k < n; ++k)
            sum = sum + hn::Load(d2, pairs + 2 * k);
    }
    alignas(16) float result[4];
    hn::Store(sum, d2, result);
    return {result[0], result[1]};
}
#endif
} // namespace HWY_NAMESPACE
} // namespace classic_lanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "synth/ZeziOscillatorBank.h"

namespace
{
using RenderFunction = StereoFrame (*)(ClassicUnisonLanes::State&, int, float, float, bool);

ClassicUnisonLanes::Form widestForm()
{
    __builtin_cpu_init();
    const bool sse4 =
        __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes");
    const bool avx2 = sse4 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("f16c");
    if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw"))
        return ClassicUnisonLanes::Form::avx512;
    if (avx2)
        return ClassicUnisonLanes::Form::avx2;
    return sse4 ? ClassicUnisonLanes::Form::sse4 : ClassicUnisonLanes::Form::none;
}

RenderFunction renderFor(ClassicUnisonLanes::Form f)
{
    switch (f)
    {
    case ClassicUnisonLanes::Form::avx512:
        return classic_lanes::N_AVX3::renderLanes;
    case ClassicUnisonLanes::Form::avx2:
        return classic_lanes::N_AVX2::renderLanes;
    case ClassicUnisonLanes::Form::sse4:
        return classic_lanes::N_SSE4::renderLanes;
    case ClassicUnisonLanes::Form::none:
        break;
    }
    return nullptr;
}

const ClassicUnisonLanes::Form widest = widestForm();
ClassicUnisonLanes::Form chosen = widest;
RenderFunction renderForThisCpu = renderFor(widest);
} // namespace

bool ClassicUnisonLanes::available() noexcept
{
    return renderForThisCpu != nullptr;
}

ClassicUnisonLanes::Form ClassicUnisonLanes::form() noexcept
{
    return chosen;
}

ClassicUnisonLanes::Form ClassicUnisonLanes::limitTo(Form f) noexcept
{
    chosen = std::min(f, widest);
    renderForThisCpu = renderFor(chosen);
    return chosen;
}

void ClassicUnisonLanes::load(ZeziOscillatorBank* banks, int n) noexcept
{
    copies = n;
    state = {};
    for (int i = 0; i < n; ++i)
    {
        const auto& bank = banks[i];
        const auto& k = bank.classic;
        const auto j = static_cast<size_t>(i);
        state.sinePhase[j] = k.mainSine.phase();
        state.trianglePhase[j] = k.mainTriangle.phaseI();
        state.sawPhase[j] = k.subSaw.phase();
        state.sawIntegrator[j] = k.subSaw.integrator;
        state.squarePhase[j] = k.subSquare.phase();
        state.squareIntegrator[j] = k.subSquare.integrator;
        state.shapeCurrent[j] = k.shapeFade.position.current;
        state.subShapeCurrent[j] = k.subShapeFade.position.current;
        state.blendCurrent[j] = k.blendFade.position.current;
        state.panC1[j] = bank.c1;
        state.panC2[j] = bank.c2;
        state.panC3[j] = bank.c3;
        state.copyIndex[j] = static_cast<float>(i);
    }
    loadControls(banks, n);
    bankPanValid = false;
}

void ClassicUnisonLanes::loadControls(ZeziOscillatorBank* banks, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto& k = banks[i].classic;
        const auto j = static_cast<size_t>(i);
        state.sineIncrement[j] = k.mainSine.phaseInc();
        state.triangleIncrement[j] = k.mainTriangle.incI();
        state.triangleScale[j] = k.mainTriangle.diffScale();
        state.sawIncrement[j] = k.subSaw.phaseInc();
        state.sawAmplitude[j] = k.subSaw.amplitude;
        state.sawKernel[j] = k.subSaw.kernelFactor;
        state.sawPeak[j] = k.subSaw.peakValue;
        state.squareIncrement[j] = k.subSquare.phaseInc();
        state.squareEvenBound[j] = k.subSquare.evenBound;
        state.squareNormaliser[j] = k.subSquare.normaliser;
        state.squarePeak[j] = k.subSquare.peakValue;
        state.shapeTarget[j] = k.param1;
        state.subShapeTarget[j] = k.param3;
        state.blendTarget[j] = k.param2;
        state.shapeCoefficient[j] = k.shapeFade.position.coefficient;
        state.subShapeCoefficient[j] = k.subShapeFade.position.coefficient;
        state.blendCoefficient[j] = k.blendFade.position.coefficient;
    }
}

void ClassicUnisonLanes::store(ZeziOscillatorBank* banks, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        auto& k = banks[i].classic;
        const auto j = static_cast<size_t>(i);
        k.mainSine.phase(state.sinePhase[j]);
        k.mainTriangle.phaseI(state.trianglePhase[j]);
        k.subSaw.phase(state.sawPhase[j]);
        k.subSaw.integrator = state.sawIntegrator[j];
        k.subSquare.phase(state.squarePhase[j]);
        k.subSquare.integrator = state.squareIntegrator[j];
        k.shapeFade.position.current = state.shapeCurrent[j];
        k.shapeFade.position.target = state.shapeTarget[j];
        k.subShapeFade.position.current = state.subShapeCurrent[j];
        k.subShapeFade.position.target = state.subShapeTarget[j];
        k.blendFade.position.current = state.blendCurrent[j];
        k.blendFade.position.target = state.blendTarget[j];
    }
}

StereoFrame ClassicUnisonLanes::render(ZeziOscillatorBank* banks, float p, float step) noexcept
{
    const bool panMoved = !bankPanValid || p != bankPan || step != bankStep;
    const auto sum = renderForThisCpu(state, copies, p, step, panMoved);
    if (panMoved)
    {
        for (int i = 0; i < copies; ++i)
        {
            const auto j = static_cast<size_t>(i);
            banks[i].pan = state.pan[j];
            banks[i].leftGain = state.leftGain[j];
            banks[i].rightGain = state.rightGain[j];
        }
        bankPan = p;
        bankStep = step;
        bankPanValid = true;
    }
    return sum;
}

#endif
