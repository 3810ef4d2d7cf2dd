// The vector forms are compiled once per instruction set (SSE4, AVX2, and AVX-512 on eight-lane
// registers): this file includes itself through foreach_target.h, and the CPU picks a form at run time.
// Built with -ffp-contract=off: a multiply followed by an add stays two roundings, as in the scalar kinds.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "synth/ClassicUnisonLanes.cpp"
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "synth/ClassicUnisonLanes.h"
#include "synth/QMGamSaw.h"
#include "synth/QMGamSquare.h"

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

using DI = hn::RebindToSigned<DF>;
using MF = hn::Mask<DF>;
using State = ClassicUnisonLanes::State;

// The leaky integrator's step from a tick's value, and the phase's move from `stored` to `next`; with
// Held, the lanes in `hold` keep their phase and integrator. Returns the integrated value.
template <bool Held>
HWY_INLINE VF integrateStep(VF& phase, VF& integrator, VF stored, VF next, VF value, MF hold)
{
    const DF df;
    const auto before = integrator;
    const auto after = before * hn::Set(df, 0.999f) + value;
    phase = next;
    integrator = after;
    if constexpr (Held)
    {
        phase = hn::IfThenElse(hold, stored, next);
        integrator = hn::IfThenElse(hold, before, after);
    }
    return after;
}

// One tick of a SUB saw held in registers, returning its value; with Held, the lanes in `hold` keep their
// phase and integrator.
template <bool Held>
HWY_INLINE VF sawStep(VF& phase, VF& integrator, VF increment, VF kernel, VF amplitude, VF peak, MF hold)
{
    const DF df;
    const auto stored = phase;
    const auto theta = wrapPhase(stored, kPi);
    const auto next = wrapPhase(theta + increment, kPi);
    const auto d = sinT7(theta * hn::Set(df, 0.5f));
    const auto pulse = (sinT7(wrapPi(theta * kernel)) - d) / d * amplitude;
    const auto value = hn::IfThenElse(hn::Abs(d) < hn::Set(df, 1.0e-6f), peak, pulse);
    return integrateStep<Held>(phase, integrator, stored, next, value, hold);
}

// One tick of the SUB saw of the lanes from i; lanes in `hold` keep their phase and integrator.
template <bool Held> HWY_INLINE VF sawTick(State& s, size_t i, MF hold)
{
    const DF df;
    auto phase = hn::Load(df, s.sawPhase.data() + i);
    auto integrator = hn::Load(df, s.sawIntegrator.data() + i);
    const auto saw = sawStep<Held>(
        phase, integrator, hn::Load(df, s.sawIncrement.data() + i), hn::Load(df, s.sawKernel.data() + i),
        hn::Load(df, s.sawAmplitude.data() + i), hn::Load(df, s.sawPeak.data() + i), hold);
    hn::Store(phase, df, s.sawPhase.data() + i);
    hn::Store(integrator, df, s.sawIntegrator.data() + i);
    return saw;
}

// One tick of a SUB square held in registers, its arguments reduced in double precision, returning its
// value; with Held, the lanes in `hold` keep their phase and integrator.
template <bool Held>
HWY_INLINE VF squareStep(VF& phase, VF& integrator, VF increment, VF bound, VF normaliser, VF peak, MF hold)
{
    const DF df;
    const DH dh;
    const auto stored = phase;
    const auto theta = wrapPhase(stored, kPi);
    const auto next = wrapPhase(theta + increment, kPi);
    const auto low = squareArguments(hn::LowerHalf(dh, theta), hn::LowerHalf(dh, bound));
    const auto high = squareArguments(hn::UpperHalf(dh, theta), hn::UpperHalf(dh, bound));
    const auto cosine = taylorCos8(hn::Combine(df, high.cosine, low.cosine));
    const auto branch = hn::Combine(df, high.branch, low.branch);
    auto sq =
        hn::IfThenElse(branch == hn::Zero(df), cosine,
                       hn::IfThenElse(branch == hn::Set(df, 1.0f),
                                      taylorSin7(hn::Combine(df, high.sine, low.sine)), hn::Neg(cosine)));
    sq = hn::IfThenZeroElse(branch == hn::Set(df, 3.0f), sq);
    const auto halfPi = hn::Set(df, kHalfPi);
    const auto edge = hn::IfThenElse(hn::And(theta > hn::Neg(halfPi), theta < halfPi), peak, hn::Neg(peak));
    const auto pulse = sinT7(hn::Combine(df, high.kernel, low.kernel)) / (sq * normaliser);
    const auto value = hn::IfThenElse(hn::Abs(sq) < hn::Set(df, 1.0e-6f), edge, pulse);
    return integrateStep<Held>(phase, integrator, stored, next, value, hold);
}

// One tick of the SUB square of the lanes from i; lanes in `hold` keep their phase and integrator.
template <bool Held> HWY_INLINE VF squareTick(State& s, size_t i, MF hold)
{
    const DF df;
    auto phase = hn::Load(df, s.squarePhase.data() + i);
    auto integrator = hn::Load(df, s.squareIntegrator.data() + i);
    const auto square = squareStep<Held>(phase, integrator, hn::Load(df, s.squareIncrement.data() + i),
                                         hn::Load(df, s.squareEvenBound.data() + i),
                                         hn::Load(df, s.squareNormaliser.data() + i),
                                         hn::Load(df, s.squarePeak.data() + i), hold);
    hn::Store(phase, df, s.squarePhase.data() + i);
    hn::Store(integrator, df, s.squareIntegrator.data() + i);
    return square;
}

// One SUB generator's arrays, as the skip bookkeeping, the resume and the correction see them.
struct Generator
{
    float* phase;
    float* integrator;
    const float* increment;
    std::int32_t* skipped;
    float* startPhase;
    float* startIntegrator;
    float* replayPhase;
    std::int32_t* correcting;
    std::int32_t* correctionLeft;
    std::int32_t* correctionLength;
    float* correctionPhase;
    float* correctionIntegrator;
    float* resumedIntegrator;
    std::uint32_t* resumedAt;
};

HWY_INLINE Generator generatorOf(State& s, bool square)
{
    if (square)
        return {s.squarePhase.data(),
                s.squareIntegrator.data(),
                s.squareIncrement.data(),
                s.squareSkipped.data(),
                s.squareStartPhase.data(),
                s.squareStartIntegrator.data(),
                s.squareReplayPhase.data(),
                s.squareCorrecting.data(),
                s.squareCorrectionLeft.data(),
                s.squareCorrectionLength.data(),
                s.squareCorrectionPhase.data(),
                s.squareCorrectionIntegrator.data(),
                s.squareResumedIntegrator.data(),
                s.squareResumedAt.data()};
    return {s.sawPhase.data(),
            s.sawIntegrator.data(),
            s.sawIncrement.data(),
            s.sawSkipped.data(),
            s.sawStartPhase.data(),
            s.sawStartIntegrator.data(),
            s.sawReplayPhase.data(),
            s.sawCorrecting.data(),
            s.sawCorrectionLeft.data(),
            s.sawCorrectionLength.data(),
            s.sawCorrectionPhase.data(),
            s.sawCorrectionIntegrator.data(),
            s.sawResumedIntegrator.data(),
            s.sawResumedAt.data()};
}

// The lanes whose bit is set and whose count is above 0.
unsigned lanesWith(const std::int32_t* count, int copies, unsigned bits)
{
    unsigned found = 0;
    for (int j = 0; j < copies; ++j)
        found |= (bits & (1u << j)) != 0 && count[j] != 0 ? 1u << j : 0u;
    return found;
}

// Ticks the lanes of one generator ticks[k] times each (the others held), in copy-vector steps.
void tickLanes(State& s, int copies, bool square,
               const std::array<std::int32_t, ClassicUnisonLanes::maxCopies>& ticks)
{
    const DF df;
    const DI di;
    const size_t n = hn::Lanes(df);
    const int longest = *std::max_element(ticks.begin(), ticks.end());
    for (int t = 0; t < longest; ++t)
        for (size_t i = 0; i < static_cast<size_t>(copies); i += n)
        {
            const auto hold = hn::RebindMask(df, hn::Not(hn::Load(di, ticks.data() + i) > hn::Set(di, t)));
            if (square)
                squareTick<true>(s, i, hold);
            else
                sawTick<true>(s, i, hold);
        }
}

// The replays of the corrections of the lanes in `bits` tick up to where they stand before the frame at
// clock `end` (QMBuzzBase::replayDue), or to their ends when `all`.
void replayCorrections(State& s, int copies, bool square, unsigned bits, std::uint32_t end, bool all)
{
    const auto g = generatorOf(s, square);
    alignas(32) std::array<std::int32_t, ClassicUnisonLanes::maxCopies> count{};
    bool any = false;
    for (int j = 0; j < copies; ++j)
        if ((bits & (1u << j)) != 0)
        {
            const auto k = static_cast<size_t>(j);
            const auto since = static_cast<std::int64_t>(end - g.resumedAt[k]);
            const auto due = QMBuzzBase::replayDue(g.correctionLength[k], s.correctionFrames, since);
            count[k] = all ? g.correctionLeft[k] : due - (g.correctionLength[k] - g.correctionLeft[k]);
            count[k] = std::max(count[k], 0);
            any = any || count[k] > 0;
        }
    if (!any)
        return;
    // The replays tick in their generators' places.
    const auto swapIn = [&]
    {
        for (int j = 0; j < copies; ++j)
            if (count[static_cast<size_t>(j)] > 0)
            {
                std::swap(g.phase[j], g.correctionPhase[j]);
                std::swap(g.integrator[j], g.correctionIntegrator[j]);
            }
    };
    swapIn();
    tickLanes(s, copies, square, count);
    swapIn();
    for (int j = 0; j < copies; ++j)
        g.correctionLeft[j] -= count[static_cast<size_t>(j)];
}

// Ends the corrections of the lanes in `bits` before the frame at clock `now`: what each replay found,
// decayed over the ticks since the resume, is added to its generator's integrator.
void landCorrections(State& s, int copies, bool square, unsigned bits, std::uint32_t now)
{
    const auto g = generatorOf(s, square);
    for (int j = 0; j < copies; ++j)
        if ((bits & (1u << j)) != 0)
        {
            QMBuzzBase::Correction c;
            c.elapsed = static_cast<int>(now - g.resumedAt[j]);
            c.integrator = g.correctionIntegrator[j];
            c.resumedIntegrator = g.resumedIntegrator[j];
            g.integrator[j] = QMBuzzBase::corrected(g.integrator[j], c);
            g.correcting[j] = 0;
        }
    s.correcting = lanesWith(s.sawCorrecting.data(), copies, ~0u) != 0 ||
                   lanesWith(s.squareCorrecting.data(), copies, ~0u) != 0;
}

// Ends the corrections of the lanes in `bits` at once, before the frame at clock `now`.
void finishCorrections(State& s, int copies, bool square, unsigned bits, std::uint32_t now)
{
    replayCorrections(s, copies, square, bits, now, true);
    landCorrections(s, copies, square, bits, now);
}

// The lanes in `off` skip a sample as QMBuzzBase::skipSample does: a skip begins with the present state
// (once a correction still running has ended), counts, moves the phase on, and past replaySamples moves the
// phase a replay starts from.
HWY_INLINE void skipLanes(State& s, int copies, bool square, size_t i, MF off, std::uint32_t now)
{
    const DF df;
    const DI di;
    const auto g = generatorOf(s, square);
    const auto offI = hn::RebindMask(di, off);
    auto count = hn::Load(di, g.skipped + i);
    const auto first = hn::And(offI, count == hn::Zero(di));
    if (!hn::AllFalse(di, first))
    {
        if (s.correcting)
        {
            alignas(32) std::int32_t lanes[ClassicUnisonLanes::maxCopies];
            hn::Store(hn::VecFromMask(di, first), di, lanes);
            unsigned bits = 0;
            for (size_t k = 0; k < hn::Lanes(df); ++k)
                bits |= lanes[k] != 0 ? 1u << (i + k) : 0u;
            if (const unsigned correcting = lanesWith(g.correcting, copies, bits))
                finishCorrections(s, copies, square, correcting, now);
        }
        const auto f = hn::RebindMask(df, first);
        const auto phase = hn::Load(df, g.phase + i);
        // Folded into range once, so that the skip's phases move on with one fold a sample, as ticking
        // would move them.
        hn::Store(hn::IfThenElse(f, wrapPhase(phase, kPi), phase), df, g.phase + i);
        hn::Store(hn::IfThenElse(f, phase, hn::Load(df, g.startPhase + i)), df, g.startPhase + i);
        hn::Store(hn::IfThenElse(f, hn::Load(df, g.integrator + i), hn::Load(df, g.startIntegrator + i)), df,
                  g.startIntegrator + i);
        hn::Store(hn::IfThenElse(f, wrapPhase(phase, kPi), hn::Load(df, g.replayPhase + i)), df,
                  g.replayPhase + i);
    }
    count = hn::IfThenElse(hn::And(offI, hn::Set(di, QMBuzzBase::lastSkipCount + 1) > count),
                           count + hn::Set(di, 1), count);
    hn::Store(count, di, g.skipped + i);
    const auto increment = hn::Load(df, g.increment + i);
    const auto phase = hn::Load(df, g.phase + i);
    hn::Store(hn::IfThenElse(off, wrapPhase(phase + increment, kPi), phase), df, g.phase + i);
    const auto lag = hn::And(off, hn::RebindMask(df, count > hn::Set(di, s.replaySamples)));
    if (!hn::AllFalse(df, lag))
    {
        const auto r = hn::Load(df, g.replayPhase + i);
        const auto moved = wrapPhase(r + increment, kPi);
        hn::Store(hn::IfThenElse(lag, moved, r), df, g.replayPhase + i);
    }
}

// Resumes the SUB saw (square false) or square of the lanes whose bit is set, as QMBuzzBase does: a short
// skip replays from its start, side by side with the others; a longer one starts from the settled value and
// starts its correction. Unless `gradually`, the corrections of these lanes then end at once. `now` is the
// clock of the next frame.
void resumeLanes(State& s, int copies, bool square, unsigned bits, bool gradually, std::uint32_t now)
{
    const auto g = generatorOf(s, square);
    // Short skips replay from their starts, each lane as many ticks as it skipped.
    alignas(32) std::array<std::int32_t, ClassicUnisonLanes::maxCopies> replay{};
    for (int j = 0; j < copies; ++j)
    {
        const auto k = static_cast<size_t>(j);
        if ((bits & (1u << j)) == 0 || g.skipped[k] == 0)
            continue;
        const QMBuzzBase::Skip skip{g.skipped[k], g.startPhase[k], g.startIntegrator[k], g.replayPhase[k]};
        g.skipped[k] = 0;
        const int terms = square ? QMGamSquare::settledTerms(s.squareEvenBound[k])
                                 : QMGamSaw::settledTerms(s.sawKernel[k] - 0.5f);
        if (QMBuzzBase::replaysAtOnce(skip.samples, s.replaySamples, terms, gradually))
        {
            g.phase[k] = skip.startPhase;
            g.integrator[k] = skip.startIntegrator;
            replay[k] = skip.samples;
            continue;
        }
        QMBuzzBase::Correction c;
        if (square)
            QMBuzzBase::startCorrection(skip, s.replaySamples, g.phase[k], &QMGamSquare::settledValues,
                                        s.squareIncrement[k], s.squareEvenBound[k], s.squareNormaliser[k],
                                        g.integrator[k], c);
        else
            QMBuzzBase::startCorrection(skip, s.replaySamples, g.phase[k], &QMGamSaw::settledValues,
                                        s.sawIncrement[k], s.sawKernel[k] - 0.5f, s.sawAmplitude[k],
                                        g.integrator[k], c);
        g.correcting[k] = -1;
        g.correctionLeft[k] = c.remaining;
        g.correctionLength[k] = c.length;
        g.correctionPhase[k] = c.phase;
        g.correctionIntegrator[k] = c.integrator;
        g.resumedIntegrator[k] = c.resumedIntegrator;
        g.resumedAt[k] = now;
        s.correcting = true;
    }
    tickLanes(s, copies, square, replay);
    if (!gradually)
        if (const unsigned correcting = lanesWith(g.correcting, copies, bits))
            finishCorrections(s, copies, square, correcting, now);
}

// Resumes at once, as QMBuzzBase::resume does: every skip and correction of the lanes whose bit is set.
void resumeNow(State& s, int copies, bool square, unsigned bits)
{
    resumeLanes(s, copies, square, bits, false, s.clock);
}

// The lanes whose skipping generator is heard again resume before they tick.
HWY_NOINLINE void resumeHeard(State& s, int copies, size_t i, MF sawHeard, MF squareHeard, std::uint32_t now)
{
    const DF df;
    const DI di;
    const auto bitsOf = [&](MF heard, const std::int32_t* skipped)
    {
        const auto m = hn::And(hn::RebindMask(di, heard), hn::Load(di, skipped + i) != hn::Zero(di));
        alignas(32) std::int32_t lanes[ClassicUnisonLanes::maxCopies];
        hn::Store(hn::VecFromMask(di, m), di, lanes);
        unsigned bits = 0;
        for (size_t k = 0; k < hn::Lanes(df); ++k)
            bits |= lanes[k] != 0 ? 1u << (i + k) : 0u;
        return bits;
    };
    if (const unsigned bits = bitsOf(sawHeard, s.sawSkipped.data()))
        resumeLanes(s, copies, false, bits, true, now);
    if (const unsigned bits = bitsOf(squareHeard, s.squareSkipped.data()))
        resumeLanes(s, copies, true, bits, true, now);
}

// The main pair's value: the sine at its phase faded to the triangle between its phases before and after.
HWY_INLINE VF mainValue(VF sinePhase, hn::Vec<DU> before, hn::Vec<DU> after, VF triangleScale, VF a)
{
    const DF df;
    const auto sine = sinPi9(sinePhase);
    const auto six = hn::Set(df, 6.0f);
    const auto two = hn::Set(df, 2.0f);
    const auto x0 = toFloat4To8(before) - six;
    const auto x1 = toFloat4To8(after) - six;
    const auto p0 = (hn::Abs(x0) - two) * x0;
    const auto p1 = (hn::Abs(x1) - two) * x1;
    const auto triangle = (p1 - p0) * hn::Set(df, -0.5f) * triangleScale;
    return sine + (triangle - sine) * a;
}

// The copies' output: SUB shape b between saw and square, blend c between main and SUB; skipping unheard
// groups, the fades' ends take their input as it is.
HWY_INLINE VF mixCopies(VF main, VF saw, VF square, VF b, VF c, bool skipUnheard)
{
    const DF df;
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.0f);
    auto sub = saw + (square - saw) * b;
    if (!skipUnheard)
        return main + (sub - main) * c;
    sub = hn::IfThenElse(b == zero, saw, hn::IfThenElse(b == one, square, sub));
    return hn::IfThenElse(c == one, sub, hn::IfThenElse(c == zero, main, main + (sub - main) * c));
}

// The copies' pan gains for position p and step: each copy's place right of p, clamped, through the bank's
// parabola.
HWY_INLINE void panGains(const State& s, size_t i, float p, float step, VF& pan, VF& leftGain, VF& rightGain)
{
    const DF df;
    const auto one = hn::Set(df, 1.0f);
    const auto place = hn::Load(df, s.copyIndex.data() + i) * hn::Set(df, step) + hn::Set(df, p);
    pan = hn::IfThenElse(place < hn::Neg(one), hn::Neg(one), hn::IfThenElse(one < place, one, place));
    leftGain = (pan + hn::Load(df, s.panC3.data() + i)) * (hn::Load(df, s.panC2.data() + i) * pan) +
               hn::Load(df, s.panC1.data() + i);
    rightGain = leftGain + pan;
}

using D4 = hn::FixedTag<float, 4>;

// Adds the two (left, right) pairs of `pairs` to the running pair in lanes 0 and 1 of sum, first then second.
HWY_INLINE hn::Vec<D4> addPairs(hn::Vec<D4> sum, hn::Vec<D4> pairs)
{
    const D4 d4;
    sum = sum + pairs;
    return sum + hn::ConcatUpperUpper(d4, pairs, pairs);
}

// The copies' (left, right) pairs, interleaved in `lower` and `upper`, added up in copy order from +0.
template <class D> HWY_INLINE hn::Vec<D4> sumPairs(D d, hn::Vec<D> lower, hn::Vec<D> upper)
{
    auto sum = hn::Zero(D4());
    if constexpr (hn::MaxLanes(D()) == 8)
    {
        // Interleaving works within 128-bit blocks: copies 0, 1 | 4, 5 and 2, 3 | 6, 7.
        const hn::Half<D> dh;
        sum = addPairs(sum, hn::LowerHalf(dh, lower));
        sum = addPairs(sum, hn::LowerHalf(dh, upper));
        sum = addPairs(sum, hn::UpperHalf(dh, lower));
        return addPairs(sum, hn::UpperHalf(dh, upper));
    }
    else
    {
        static_assert(hn::MaxLanes(D()) == 4);
        (void)d;
        sum = addPairs(sum, lower);
        return addPairs(sum, upper);
    }
}

// A skip past its first sample (skipLanes once every skipping lane has begun): the lanes in `off` count,
// move their phase on, and past replaySamples the phase a replay starts from.
HWY_INLINE void skipOn(hn::Vec<DI>& count, VF& phase, VF& replayPhase, VF increment, MF off,
                       int replaySamples)
{
    const DF df;
    const DI di;
    const auto offI = hn::RebindMask(di, off);
    count = hn::IfThenElse(hn::And(offI, hn::Set(di, QMBuzzBase::lastSkipCount + 1) > count),
                           count + hn::Set(di, 1), count);
    phase = hn::IfThenElse(off, wrapPhase(phase + increment, kPi), phase);
    const auto lag = hn::And(off, hn::RebindMask(df, count > hn::Set(di, replaySamples)));
    if (!hn::AllFalse(df, lag))
        replayPhase = hn::IfThenElse(lag, wrapPhase(replayPhase + increment, kPi), replayPhase);
}

// Whether the settled frames below may run: every copy in one vector, and every lane the settled fades
// leave skipping past its skip's first sample (which may end a correction and so stays with skipLanes).
HWY_INLINE bool settledFramesFit(const State& s, int copies)
{
    const DF df;
    const DI di;
    if (copies <= 0 || static_cast<size_t>(copies) > hn::Lanes(df))
        return false;
    const auto zero = hn::Zero(di);
    const auto first = [&](const std::int32_t* off, const std::int32_t* skipped)
    {
        return hn::And(hn::Load(di, off) != zero, hn::Load(di, skipped) == zero);
    };
    return hn::AllFalse(di, hn::Or(first(s.sawOff.data(), s.sawSkipped.data()),
                                   first(s.squareOff.data(), s.squareSkipped.data())));
}

// Frames `from` to `to` as renderFrames renders them while the crossfades are settled (settledFramesFit):
// the same operations per frame, with the fades, what they decide and the controls taken once and the
// running state kept in registers until the last frame. Returns whether any pan moved.
HWY_NOINLINE bool settledFrames(State& s, int copies, const float* p, const float* step, int from, int to,
                                float* left, float* right)
{
    const DF df;
    const DI di;
    const DU du;
    const auto zero = hn::Zero(df);
    const auto active = hn::FirstN(df, static_cast<size_t>(copies));
    const auto maskOf = [&](const std::int32_t* m)
    {
        return hn::RebindMask(df, hn::Load(di, m) != hn::Zero(di));
    };
    const auto a = hn::Load(df, s.shapeCurrent.data());
    const auto b = hn::Load(df, s.subShapeCurrent.data());
    const auto c = hn::Load(df, s.blendCurrent.data());
    const auto mainOff = maskOf(s.mainOff.data());
    const auto sawOff = maskOf(s.sawOff.data());
    const auto squareOff = maskOf(s.squareOff.data());
    const bool mainHeard = !hn::AllTrue(df, mainOff);
    const bool sawSkips = !hn::AllFalse(df, sawOff);
    const bool sawTicks = !hn::AllTrue(df, sawOff);
    const bool squareSkips = !hn::AllFalse(df, squareOff);
    const bool squareTicks = !hn::AllTrue(df, squareOff);
    const bool skipUnheard = s.skipUnheard;
    const int replaySamples = s.replaySamples;

    const auto sineIncrement = hn::Load(df, s.sineIncrement.data());
    const auto triangleIncrement = hn::Load(du, s.triangleIncrement.data());
    const auto triangleScale = hn::Load(df, s.triangleScale.data());
    const auto sawIncrement = hn::Load(df, s.sawIncrement.data());
    const auto sawKernel = hn::Load(df, s.sawKernel.data());
    const auto sawAmplitude = hn::Load(df, s.sawAmplitude.data());
    const auto sawPeak = hn::Load(df, s.sawPeak.data());
    const auto squareIncrement = hn::Load(df, s.squareIncrement.data());
    const auto squareEvenBound = hn::Load(df, s.squareEvenBound.data());
    const auto squareNormaliser = hn::Load(df, s.squareNormaliser.data());
    const auto squarePeak = hn::Load(df, s.squarePeak.data());

    auto sinePhase = hn::Load(df, s.sinePhase.data());
    auto trianglePhase = hn::Load(du, s.trianglePhase.data());
    auto sawPhase = hn::Load(df, s.sawPhase.data());
    auto sawIntegrator = hn::Load(df, s.sawIntegrator.data());
    auto sawSkipped = hn::Load(di, s.sawSkipped.data());
    auto sawReplayPhase = hn::Load(df, s.sawReplayPhase.data());
    auto squarePhase = hn::Load(df, s.squarePhase.data());
    auto squareIntegrator = hn::Load(df, s.squareIntegrator.data());
    auto squareSkipped = hn::Load(di, s.squareSkipped.data());
    auto squareReplayPhase = hn::Load(df, s.squareReplayPhase.data());
    auto pan = hn::Load(df, s.pan.data());
    auto leftGain = hn::Load(df, s.leftGain.data());
    auto rightGain = hn::Load(df, s.rightGain.data());

    bool anyPanMoved = false;
    for (int f = from; f < to; ++f)
    {
        if (!s.panValid || p[f] != s.lastPan || step[f] != s.lastStep)
        {
            s.lastPan = p[f];
            s.lastStep = step[f];
            s.panValid = true;
            anyPanMoved = true;
            panGains(s, 0, p[f], step[f], pan, leftGain, rightGain);
        }

        const auto theta = wrapPhase(sinePhase, 1.0f);
        sinePhase = wrapPhase(theta + sineIncrement, 1.0f);
        const auto before = trianglePhase;
        trianglePhase = before + triangleIncrement;
        auto main = zero;
        if (mainHeard)
            main = mainValue(theta, before, trianglePhase, triangleScale, a);

        auto saw = zero;
        if (!sawSkips)
            saw = sawStep<false>(sawPhase, sawIntegrator, sawIncrement, sawKernel, sawAmplitude, sawPeak,
                                 sawOff);
        else
        {
            if (sawTicks)
                saw = sawStep<true>(sawPhase, sawIntegrator, sawIncrement, sawKernel, sawAmplitude, sawPeak,
                                    sawOff);
            skipOn(sawSkipped, sawPhase, sawReplayPhase, sawIncrement, sawOff, replaySamples);
        }
        auto square = zero;
        if (!squareSkips)
            square = squareStep<false>(squarePhase, squareIntegrator, squareIncrement, squareEvenBound,
                                       squareNormaliser, squarePeak, squareOff);
        else
        {
            if (squareTicks)
                square = squareStep<true>(squarePhase, squareIntegrator, squareIncrement, squareEvenBound,
                                          squareNormaliser, squarePeak, squareOff);
            skipOn(squareSkipped, squarePhase, squareReplayPhase, squareIncrement, squareOff, replaySamples);
        }
        const auto out = mixCopies(main, saw, square, b, c, skipUnheard);

        // Summed in copy order as renderFrames sums them, copies past the count adding +0.
        const auto l = hn::IfThenElseZero(active, out * leftGain);
        const auto r = hn::IfThenElseZero(active, out * rightGain);
        const auto lower = hn::InterleaveLower(df, l, r);
        const auto upper = hn::InterleaveUpper(df, l, r);
        const auto sum = sumPairs(df, lower, upper);
        left[f] = hn::GetLane(sum);
        right[f] = hn::ExtractLane(sum, 1);
    }

    hn::Store(sinePhase, df, s.sinePhase.data());
    hn::Store(trianglePhase, du, s.trianglePhase.data());
    hn::Store(sawPhase, df, s.sawPhase.data());
    hn::Store(sawIntegrator, df, s.sawIntegrator.data());
    hn::Store(sawSkipped, di, s.sawSkipped.data());
    hn::Store(sawReplayPhase, df, s.sawReplayPhase.data());
    hn::Store(squarePhase, df, s.squarePhase.data());
    hn::Store(squareIntegrator, df, s.squareIntegrator.data());
    hn::Store(squareSkipped, di, s.squareSkipped.data());
    hn::Store(squareReplayPhase, df, s.squareReplayPhase.data());
    hn::Store(pan, df, s.pan.data());
    hn::Store(leftGain, df, s.leftGain.data());
    hn::Store(rightGain, df, s.rightGain.data());
    return anyPanMoved;
}

// Frames `from` to `to` of every copy, panned from p[f] in steps of step[f], summed in copy order into
// left[f] and right[f]. Returns whether any pan moved.
HWY_NOINLINE bool renderFrames(State& s, int copies, const float* p, const float* step, int from, int to,
                               float* left, float* right)
{
    const DF df;
    const DI di;
    const DU du;
    const hn::CappedTag<float, 2> d2;
    const size_t n = hn::Lanes(df);
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.0f);
    const auto maskOf = [&](const std::int32_t* m, size_t i)
    {
        return hn::RebindMask(df, hn::Load(di, m + i) != hn::Zero(di));
    };
    const auto store = [&](MF m, std::int32_t* to, size_t i)
    {
        hn::Store(hn::VecFromMask(di, hn::RebindMask(di, m)), di, to + i);
    };
    bool anyPanMoved = false;
    for (int f = from; f < to; ++f)
    {
        // Once the fades have settled the rest of the frames take the settled path.
        if (s.fadesSettled && settledFramesFit(s, copies))
            return settledFrames(s, copies, p, step, f, to, left, right) || anyPanMoved;
        const bool panMoved = !s.panValid || p[f] != s.lastPan || step[f] != s.lastStep;
        if (panMoved)
        {
            s.lastPan = p[f];
            s.lastStep = step[f];
            s.panValid = true;
            anyPanMoved = true;
        }
        // Settled crossfades stand still: their positions are a fixed point of their step, so the step
        // and what it decides are skipped until the controls change.
        const bool settled = s.fadesSettled;
        bool moved = false;
        auto sum = hn::Zero(d2);
        for (size_t i = 0; i < static_cast<size_t>(copies); i += n)
        {
            const auto active = hn::FirstN(df, static_cast<size_t>(copies) - i);
            VF a, b, c;
            MF mainOff, sawOff, squareOff;
            if (settled)
            {
                a = hn::Load(df, s.shapeCurrent.data() + i);
                b = hn::Load(df, s.subShapeCurrent.data() + i);
                c = hn::Load(df, s.blendCurrent.data() + i);
                mainOff = maskOf(s.mainOff.data(), i);
                sawOff = maskOf(s.sawOff.data(), i);
                squareOff = maskOf(s.squareOff.data(), i);
            }
            else
            {
                const auto wasA = hn::Load(df, s.shapeCurrent.data() + i);
                const auto wasB = hn::Load(df, s.subShapeCurrent.data() + i);
                const auto wasC = hn::Load(df, s.blendCurrent.data() + i);
                a = fadeStep(s.shapeCurrent.data(), s.shapeTarget.data(), s.shapeCoefficient.data(), i);
                b = fadeStep(s.subShapeCurrent.data(), s.subShapeTarget.data(), s.subShapeCoefficient.data(),
                             i);
                c = fadeStep(s.blendCurrent.data(), s.blendTarget.data(), s.blendCoefficient.data(), i);
                moved = moved || !hn::AllTrue(df, hn::And(hn::And(a == wasA, b == wasB), c == wasC));

                // What a weight of exactly 0 leaves unheard, where the copy may skip it. Copies past the
                // count are never heard: their weights stay 0 and, while skipping is on, they may skip.
                const auto subOff = c == zero;
                mainOff = hn::Or(hn::Not(active), hn::And(c == one, maskOf(s.mainMaySkip.data(), i)));
                sawOff = hn::And(hn::Or(subOff, b == one), maskOf(s.sawMaySkip.data(), i));
                squareOff = hn::And(hn::Or(subOff, b == zero), maskOf(s.squareMaySkip.data(), i));
                store(mainOff, s.mainOff.data(), i);
                store(sawOff, s.sawOff.data(), i);
                store(squareOff, s.squareOff.data(), i);

                const auto sawResumes = hn::AndNot(sawOff, maskOf(s.sawSkipped.data(), i));
                const auto squareResumes = hn::AndNot(squareOff, maskOf(s.squareSkipped.data(), i));
                if (!hn::AllFalse(df, hn::Or(sawResumes, squareResumes)))
                    resumeHeard(s, copies, i, sawResumes, squareResumes,
                                s.clock + static_cast<std::uint32_t>(f));
            }

            // Main: sine to triangle.
            const auto sinePhase = wrapPhase(hn::Load(df, s.sinePhase.data() + i), 1.0f);
            hn::Store(wrapPhase(sinePhase + hn::Load(df, s.sineIncrement.data() + i), 1.0f), df,
                      s.sinePhase.data() + i);
            const auto before = hn::Load(du, s.trianglePhase.data() + i);
            const auto after = before + hn::Load(du, s.triangleIncrement.data() + i);
            hn::Store(after, du, s.trianglePhase.data() + i);
            auto main = zero;
            if (!hn::AllTrue(df, mainOff))
                main = mainValue(sinePhase, before, after, hn::Load(df, s.triangleScale.data() + i), a);

            // SUB: band-limited saw and square, each ticked, held or skipped.
            auto saw = zero;
            if (hn::AllFalse(df, sawOff))
                saw = sawTick<false>(s, i, sawOff);
            else
            {
                if (!hn::AllTrue(df, sawOff))
                    saw = sawTick<true>(s, i, sawOff);
                skipLanes(s, copies, false, i, sawOff, s.clock + static_cast<std::uint32_t>(f));
            }
            auto square = zero;
            if (hn::AllFalse(df, squareOff))
                square = squareTick<false>(s, i, squareOff);
            else
            {
                if (!hn::AllTrue(df, squareOff))
                    square = squareTick<true>(s, i, squareOff);
                skipLanes(s, copies, true, i, squareOff, s.clock + static_cast<std::uint32_t>(f));
            }

            const auto out = mixCopies(main, saw, square, b, c, s.skipUnheard);

            // Pan: the copy's place right of p, clamped, through the bank's parabola; kept while p and the
            // step stay.
            auto leftGain = hn::Load(df, s.leftGain.data() + i);
            auto rightGain = hn::Load(df, s.rightGain.data() + i);
            if (panMoved)
            {
                VF pan;
                panGains(s, i, p[f], step[f], pan, leftGain, rightGain);
                hn::Store(pan, df, s.pan.data() + i);
                hn::Store(leftGain, df, s.leftGain.data() + i);
                hn::Store(rightGain, df, s.rightGain.data() + i);
            }
            // Summed in copy order, left and right side by side in two lanes, as the copies' frames add up
            // one by one; copies past the count add +0, which leaves a sum that started at +0 as it is.
            const auto l = hn::IfThenElseZero(active, out * leftGain);
            const auto r = hn::IfThenElseZero(active, out * rightGain);
            const auto lower = hn::InterleaveLower(df, l, r);
            const auto upper = hn::InterleaveUpper(df, l, r);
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
        if (!settled && !moved)
            s.fadesSettled = true;
        alignas(16) float result[4];
        hn::Store(sum, d2, result);
        left[f] = result[0];
        right[f] = result[1];
    }
    return anyPanMoved;
}

// Ends the corrections due before frame `from` of a span that starts at the clock; returns the frame before
// which the next one is due, or `frames`.
int landDue(State& s, int copies, int from, int frames)
{
    int next = frames;
    for (const bool square : {false, true})
    {
        const auto g = generatorOf(s, square);
        unsigned due = 0;
        for (int j = 0; j < copies; ++j)
        {
            if (g.correcting[j] == 0)
                continue;
            const auto at = static_cast<std::int64_t>(
                g.resumedAt[j] + static_cast<std::uint32_t>(s.correctionFrames) - s.clock);
            if (at <= from)
                due |= 1u << j;
            else
                next = static_cast<int>(std::min<std::int64_t>(next, at));
        }
        if (due != 0)
            landCorrections(s, copies, square, due, s.clock + static_cast<std::uint32_t>(from));
    }
    return next;
}

// Frames of every copy, panned from p[f] in steps of step[f], summed in copy order into left[f] and
// right[f]. Returns whether any pan moved. A correction's replay moves on by its share of the frames at the
// start, and ends before the frame correctionFrames after its resume, as the kinds end it.
bool renderLanes(State& s, int copies, const float* p, const float* step, int frames, float* left,
                 float* right)
{
    if (s.correcting)
        for (const bool square : {false, true})
            if (const unsigned bits = lanesWith(generatorOf(s, square).correcting, copies, ~0u))
                replayCorrections(s, copies, square, bits, s.clock + static_cast<std::uint32_t>(frames),
                                  false);
    bool anyPanMoved = false;
    for (int from = 0; from < frames;)
    {
        const int to = s.correcting ? landDue(s, copies, from, frames) : frames;
        anyPanMoved = renderFrames(s, copies, p, step, from, to, left, right) || anyPanMoved;
        from = to;
    }
    s.clock += static_cast<std::uint32_t>(frames);
    return anyPanMoved;
}

// Frames of a set of saws or squares, each group of lanes held in registers through all frames.
template <bool Square>
void tickBuzzLanes(ClassicUnisonLanes::BuzzLanes& s, const std::int32_t* hold, size_t holdStride,
                   float* values, int frames)
{
    const DF df;
    const DI di;
    constexpr size_t stride = ClassicUnisonLanes::BuzzLanes::size;
    for (size_t i = 0; i < stride; i += hn::Lanes(df))
    {
        auto phase = hn::Load(df, s.phase.data() + i);
        auto integrator = hn::Load(df, s.integrator.data() + i);
        const auto increment = hn::Load(df, s.increment.data() + i);
        const auto kernel = hn::Load(df, s.kernel.data() + i);
        const auto scale = hn::Load(df, s.scale.data() + i);
        const auto peak = hn::Load(df, s.peak.data() + i);
        for (size_t f = 0; f < static_cast<size_t>(frames); ++f)
        {
            const auto held =
                hn::RebindMask(df, hn::Ne(hn::LoadU(di, hold + f * holdStride + i), hn::Zero(di)));
            const auto v = Square ? squareStep<true>(phase, integrator, increment, kernel, scale, peak, held)
                                  : sawStep<true>(phase, integrator, increment, kernel, scale, peak, held);
            hn::StoreU(v, df, values + f * stride + i);
        }
        hn::Store(phase, df, s.phase.data() + i);
        hn::Store(integrator, df, s.integrator.data() + i);
    }
}

void tickBuzz(ClassicUnisonLanes::BuzzLanes& s, bool square, const std::int32_t* hold, int holdStride,
              float* values, int frames)
{
    const auto rows = static_cast<size_t>(holdStride);
    if (square)
        tickBuzzLanes<true>(s, hold, rows, values, frames);
    else
        tickBuzzLanes<false>(s, hold, rows, values, frames);
}
#endif
} // namespace HWY_NAMESPACE
} // namespace classic_lanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "synth/ZeziOscillatorBank.h"

namespace
{
using RenderFunction = bool (*)(ClassicUnisonLanes::State&, int, const float*, const float*, int, float*,
                                float*);
using ResumeFunction = void (*)(ClassicUnisonLanes::State&, int, bool, unsigned);
using BuzzFunction = void (*)(ClassicUnisonLanes::BuzzLanes&, bool, const std::int32_t*, int, float*, int);

struct Forms
{
    RenderFunction render;
    ResumeFunction resume;
    BuzzFunction buzz;
};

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

Forms formsFor(ClassicUnisonLanes::Form f)
{
    switch (f)
    {
    case ClassicUnisonLanes::Form::avx512:
        return {classic_lanes::N_AVX3::renderLanes, classic_lanes::N_AVX3::resumeNow,
                classic_lanes::N_AVX3::tickBuzz};
    case ClassicUnisonLanes::Form::avx2:
        return {classic_lanes::N_AVX2::renderLanes, classic_lanes::N_AVX2::resumeNow,
                classic_lanes::N_AVX2::tickBuzz};
    case ClassicUnisonLanes::Form::sse4:
        return {classic_lanes::N_SSE4::renderLanes, classic_lanes::N_SSE4::resumeNow,
                classic_lanes::N_SSE4::tickBuzz};
    case ClassicUnisonLanes::Form::none:
        break;
    }
    return {nullptr, nullptr, nullptr};
}

const ClassicUnisonLanes::Form widest = widestForm();
ClassicUnisonLanes::Form chosen = widest;
Forms formsForThisCpu = formsFor(widest);
} // namespace

bool ClassicUnisonLanes::available() noexcept
{
    return formsForThisCpu.render != nullptr;
}

void ClassicUnisonLanes::tickBuzz(BuzzLanes& lanes, bool square, const std::int32_t* hold, int holdStride,
                                  float* values, int frames) noexcept
{
    formsForThisCpu.buzz(lanes, square, hold, holdStride, values, frames);
}

ClassicUnisonLanes::Form ClassicUnisonLanes::form() noexcept
{
    return chosen;
}

ClassicUnisonLanes::Form ClassicUnisonLanes::limitTo(Form f) noexcept
{
    chosen = std::min(f, widest);
    formsForThisCpu = formsFor(chosen);
    return chosen;
}

void ClassicUnisonLanes::load(ZeziOscillatorBank* banks, int n) noexcept
{
    copies = n;
    state = {};
    for (int i = 0; i < n; ++i)
    {
        auto& bank = banks[i];
        // A correction the kinds run ends first; their skips carry on.
        bank.classic.subSaw.finishCorrection();
        bank.classic.subSquare.finishCorrection();
        const auto& k = bank.classic;
        const auto j = static_cast<size_t>(i);
        state.sinePhase[j] = k.mainSine.phase();
        state.trianglePhase[j] = k.mainTriangle.phaseI();
        state.sawPhase[j] = k.subSaw.phase();
        state.sawIntegrator[j] = k.subSaw.integrator;
        state.squarePhase[j] = k.subSquare.phase();
        state.squareIntegrator[j] = k.subSquare.integrator;
        // The lanes carry on with the kinds' skips, and the kinds hold none while the lanes are live.
        const auto& saw = k.subSaw.skip;
        state.sawSkipped[j] = saw.samples;
        state.sawStartPhase[j] = saw.startPhase;
        state.sawStartIntegrator[j] = saw.startIntegrator;
        state.sawReplayPhase[j] = saw.replayPhase;
        const auto& square = k.subSquare.skip;
        state.squareSkipped[j] = square.samples;
        state.squareStartPhase[j] = square.startPhase;
        state.squareStartIntegrator[j] = square.startIntegrator;
        state.squareReplayPhase[j] = square.replayPhase;
        bank.classic.subSaw.skip.samples = 0;
        bank.classic.subSquare.skip.samples = 0;
        state.shapeCurrent[j] = k.shapeFade.position.current;
        state.subShapeCurrent[j] = k.subShapeFade.position.current;
        state.blendCurrent[j] = k.blendFade.position.current;
        state.panC1[j] = bank.c1;
        state.panC2[j] = bank.c2;
        state.panC3[j] = bank.c3;
        state.copyIndex[j] = static_cast<float>(i);
    }
    takeControls(banks, n);
}

void ClassicUnisonLanes::loadControls(ZeziOscillatorBank* banks, int n) noexcept
{
    // A skipping generator whose settings change, or that may no longer skip, resumes with the old ones.
    unsigned saw = 0, square = 0;
    for (int i = 0; i < n; ++i)
    {
        const auto& k = banks[i].classic;
        const auto j = static_cast<size_t>(i);
        const bool sawMoved = state.sawIncrement[j] != k.subSaw.phaseInc() ||
                              state.sawAmplitude[j] != k.subSaw.amplitude ||
                              state.sawKernel[j] != k.subSaw.kernelFactor ||
                              state.sawPeak[j] != k.subSaw.peakValue || !k.skipUnheard || !k.subSaw.canSkip();
        const bool squareMoved = state.squareIncrement[j] != k.subSquare.phaseInc() ||
                                 state.squareEvenBound[j] != k.subSquare.evenBound ||
                                 state.squareNormaliser[j] != k.subSquare.normaliser ||
                                 state.squarePeak[j] != k.subSquare.peakValue || !k.skipUnheard ||
                                 !k.subSquare.canSkip();
        saw |= (state.sawSkipped[j] != 0 || state.sawCorrecting[j] != 0) && sawMoved ? 1u << i : 0u;
        square |=
            (state.squareSkipped[j] != 0 || state.squareCorrecting[j] != 0) && squareMoved ? 1u << i : 0u;
    }
    if (saw != 0)
        formsForThisCpu.resume(state, n, false, saw);
    if (square != 0)
        formsForThisCpu.resume(state, n, true, square);
    takeControls(banks, n);
}

void ClassicUnisonLanes::resumeAll() noexcept
{
    unsigned saw = 0, square = 0;
    for (int i = 0; i < copies; ++i)
    {
        const auto j = static_cast<size_t>(i);
        saw |= state.sawSkipped[j] != 0 || state.sawCorrecting[j] != 0 ? 1u << i : 0u;
        square |= state.squareSkipped[j] != 0 || state.squareCorrecting[j] != 0 ? 1u << i : 0u;
    }
    if (saw != 0)
        formsForThisCpu.resume(state, copies, false, saw);
    if (square != 0)
        formsForThisCpu.resume(state, copies, true, square);
}

void ClassicUnisonLanes::takeControls(ZeziOscillatorBank* banks, int n) noexcept
{
    const bool skip = n > 0 && banks[0].classic.skipUnheard;
    state.skipUnheard = skip;
    state.fadesSettled = false;
    state.replaySamples = n > 0 ? banks[0].classic.subSaw.replaySamples : 2048;
    state.correctionFrames = n > 0 ? banks[0].classic.subSaw.correctionFrames : 1440;
    // Copies past the count may skip while skipping is on, so they never keep a group computed.
    const std::int32_t beyond = skip ? -1 : 0;
    state.mainMaySkip.fill(beyond);
    state.sawMaySkip.fill(beyond);
    state.squareMaySkip.fill(beyond);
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
        state.mainMaySkip[j] = k.skipUnheard ? -1 : 0;
        state.sawMaySkip[j] = k.skipUnheard && k.subSaw.canSkip() ? -1 : 0;
        state.squareMaySkip[j] = k.skipUnheard && k.subSquare.canSkip() ? -1 : 0;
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
        k.subSaw.skip = {state.sawSkipped[j], state.sawStartPhase[j], state.sawStartIntegrator[j],
                         state.sawReplayPhase[j]};
        k.subSquare.skip = {state.squareSkipped[j], state.squareStartPhase[j], state.squareStartIntegrator[j],
                            state.squareReplayPhase[j]};
        const auto since = [this](std::uint32_t at)
        {
            return static_cast<int>(state.clock - at);
        };
        k.subSaw.correction = {state.sawCorrecting[j] != 0,      state.sawCorrectionLeft[j],
                               since(state.sawResumedAt[j]),     state.sawCorrectionPhase[j],
                               state.sawCorrectionIntegrator[j], state.sawResumedIntegrator[j],
                               state.sawCorrectionLength[j]};
        k.subSquare.correction = {state.squareCorrecting[j] != 0,      state.squareCorrectionLeft[j],
                                  since(state.squareResumedAt[j]),     state.squareCorrectionPhase[j],
                                  state.squareCorrectionIntegrator[j], state.squareResumedIntegrator[j],
                                  state.squareCorrectionLength[j]};
        k.shapeFade.position.current = state.shapeCurrent[j];
        k.shapeFade.position.target = state.shapeTarget[j];
        k.subShapeFade.position.current = state.subShapeCurrent[j];
        k.subShapeFade.position.target = state.subShapeTarget[j];
        k.blendFade.position.current = state.blendCurrent[j];
        k.blendFade.position.target = state.blendTarget[j];
    }
}

void ClassicUnisonLanes::render(ZeziOscillatorBank* banks, const float* p, const float* step, int frames,
                                float* left, float* right) noexcept
{
    if (!formsForThisCpu.render(state, copies, p, step, frames, left, right))
        return;
    for (int i = 0; i < copies; ++i)
    {
        const auto j = static_cast<size_t>(i);
        banks[i].pan = state.pan[j];
        banks[i].leftGain = state.leftGain[j];
        banks[i].rightGain = state.rightGain[j];
    }
}

#endif
