// The vector forms are compiled once per instruction set (SSE4, AVX2, and AVX-512 on eight-lane
// registers): this file includes itself through foreach_target.h; the form the unison lanes picked runs.
// Built with -ffp-contract=off: a multiply followed by an add stays two roundings, as in the filter.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/filters/LadderVoiceLanes.cpp"
// runLanes has a body only for AVX3, AVX2 and SSE4, so a pass for either of these two targets
// would yield an empty namespace.
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "dsp/filters/FilterMath.h"
#include "dsp/filters/LadderVoiceLanes.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace ladder_lanes
{
namespace HWY_NAMESPACE
{
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::CappedTag<float, 8>;
using DH = hn::Half<DF>;
using DD = hn::Rebind<double, DH>;
using DI = hn::RebindToSigned<DF>;
using VF = hn::Vec<DF>;
using VD = hn::Vec<DD>;

// At most 8 by the cap on DF: 4 lanes on SSE4, 8 on AVX2 and AVX3. run() steps through the 16
// lanes by this number.
size_t width()
{
    return hn::Lanes(DF());
}

// A float vector's lanes in double, low and high half.
struct Wide
{
    VD low, high;
};

// Doubles take twice the room, so one float vector becomes two double vectors: lanes 0 to 3 and 4
// to 7 at width 8.
HWY_INLINE Wide promote(VF v)
{
    const DH dh;
    const DD dd;
    return {hn::PromoteTo(dd, hn::LowerHalf(dh, v)), hn::PromoteTo(dd, hn::UpperHalf(dh, v))};
}

// Combine takes the upper half first. This is the single rounding from double to float.
HWY_INLINE VF demote(Wide w)
{
    const DF df;
    const DH dh;
    return hn::Combine(df, hn::DemoteTo(dh, w.high), hn::DemoteTo(dh, w.low));
}

// One stage's tickNeutral: v = (x - z) alpha, lp = v + z, z = flush(lp + v).
HWY_INLINE VF stage(VF& z, VF x, VF alpha, VF floor)
{
    // With z = 0, alpha = 0.5 and x = 1: v = 0.5, lp = 0.5 and z becomes 1. The same x again gives
    // v = 0 and lp = 1, settled.
    const auto v = (x - z) * alpha;
    const auto lp = v + z;
    const auto next = lp + v;
    z = hn::IfThenZeroElse(hn::Abs(next) < floor, next);
    return lp;
}

// filtermath::softCeiling lane by lane, operation for operation; skipped while no lane passes its knee.
HWY_INLINE VF softCeiling(VF v, VF knee, VF span)
{
    const DF df;
    const auto a = hn::Abs(v);
    const auto over = a > knee;
    if (hn::AllFalse(df, over))
        return v;
    const auto one = hn::Set(df, 1.0f);
    // The cap keeps r cubed at 1e12 or less, so an infinite input can't turn the quotient below
    // into infinity over infinity.
    const auto r = hn::Min((a - knee) / span, hn::Set(df, 1.0e4f));
    const auto r2 = r * r;
    // The fraction tends to 1, so the result approaches knee + span. With knee 2 and span 0.5, an
    // input of 2.5 gives r = 1, the fraction 2/3 and about 2.33.
    const auto bent = knee + span * (r * (one + r2) / ((one + r2) + r2 * r));
    return hn::IfThenElse(over, hn::CopySign(bent, v), v);
}

// Frames [from, to) of the lanes [i, i + width()); stores only where `written` is set.
void runLanes(LadderVoiceLanes::State& s, size_t i, const float* in, float* out, int from, int to, bool mixed)
{
    const DF df;
    const DD dd;
    const DI di;
    const size_t half = hn::Lanes(dd);
    // Load needs aligned addresses: State starts on 64 bytes, its arrays each fill a multiple of
    // 64 and i is a multiple of the width. The stage states then stay in local vectors until the
    // stores after the loop.
    auto z1 = hn::Load(df, s.z1.data() + i);
    auto z2 = hn::Load(df, s.z2.data() + i);
    auto z3 = hn::Load(df, s.z3.data() + i);
    auto z4 = hn::Load(df, s.z4.data() + i);
    const auto alpha1 = hn::Load(df, s.alpha1.data() + i);
    const auto alpha2 = hn::Load(df, s.alpha2.data() + i);
    const auto alpha3 = hn::Load(df, s.alpha3.data() + i);
    const auto alpha4 = hn::Load(df, s.alpha4.data() + i);
    const auto beta1 = hn::Load(df, s.beta1.data() + i);
    const auto beta2 = hn::Load(df, s.beta2.data() + i);
    const auto beta3 = hn::Load(df, s.beta3.data() + i);
    const auto beta4 = hn::Load(df, s.beta4.data() + i);
    const auto knee = hn::Load(df, s.knee.data() + i);
    const auto span = hn::Load(df, s.span.data() + i);
    const auto guardKnee = hn::Load(df, s.guardKnee.data() + i);
    const auto guardSpan = hn::Set(df, ladderGuardSpan);
    // A double vector holds half the lanes, so each quantity takes two loads: at width 8 and i =
    // 8, lanes 8 to 11 and 12 to 15.
    const Wide k{hn::Load(dd, s.k.data() + i), hn::Load(dd, s.k.data() + i + half)};
    const Wide alpha0{hn::Load(dd, s.alpha0.data() + i), hn::Load(dd, s.alpha0.data() + i + half)};
    const Wide gain{hn::Load(dd, s.inputGain.data() + i), hn::Load(dd, s.inputGain.data() + i + half)};
    const auto second = hn::RebindMask(df, hn::Load(di, s.second.data() + i) != hn::Zero(di));
    const auto fourth = hn::RebindMask(df, hn::Load(di, s.fourth.data() + i) != hn::Zero(di));
    const auto written = hn::RebindMask(df, hn::Load(di, s.written.data() + i) != hn::Zero(di));
    const auto floor = hn::Set(df, filtermath::stateFloor);
    constexpr size_t stride = LadderVoiceLanes::maxLanes;

    for (int f = from; f < to; ++f)
    {
        // Frame 3 of the group starting at lane 8 begins at 3 * 16 + 8 = 56. The buffers are plain
        // vectors without the alignment of State, hence LoadU and StoreU below.
        const float* x = in + static_cast<size_t>(f) * stride + i;
        float* y = out + static_cast<size_t>(f) * stride + i;
        // sigma = double(beta1 z1) + double(beta2 z2) + double(beta3 z3) + double(beta4 z4)
        const auto s1 = promote(beta1 * z1);
        const auto s2 = promote(beta2 * z2);
        const auto s3 = promote(beta3 * z3);
        const auto s4 = promote(beta4 * z4);
        // Summed left to right, since the order of additions decides the rounding and so the exact
        // bits. It reads the states as the previous frame left them, before the stages below
        // overwrite them.
        const Wide sigma{s1.low + s2.low + s3.low + s4.low, s1.high + s2.high + s3.high + s4.high};
        // u = softCeiling(float((gain x - k sigma) alpha0))
        const auto input = promote(hn::LoadU(df, x));
        const auto u = softCeiling(demote({(gain.low * input.low - k.low * sigma.low) * alpha0.low,
                                           (gain.high * input.high - k.high * sigma.high) * alpha0.high}),
                                   knee, span);
        const auto lp1 = stage(z1, u, alpha1, floor);
        const auto lp2 = stage(z2, lp1, alpha2, floor);
        const auto lp3 = stage(z3, lp2, alpha3, floor);
        const auto lp4 = stage(z4, lp3, alpha4, floor);
        auto result = lp4;
        // The weighted sum costs five promotions and ten products, so it is skipped when each
        // written lane is a plain tap.
        if (mixed)
        {
            // float(A u + B lp1 + C lp2 + D lp3 + E lp4)
            const auto wu = promote(u), w1 = promote(lp1), w2 = promote(lp2), w3 = promote(lp3),
                       w4 = promote(lp4);
            auto weighted = [&](const std::array<double, LadderVoiceLanes::maxLanes>& w, const Wide& v)
            {
                return Wide{hn::Load(dd, w.data() + i) * v.low, hn::Load(dd, w.data() + i + half) * v.high};
            };
            const auto ta = weighted(s.a, wu), tb = weighted(s.b, w1), tc = weighted(s.c, w2),
                       td = weighted(s.d, w3), te = weighted(s.e, w4);
            result = softCeiling(demote({ta.low + tb.low + tc.low + td.low + te.low,
                                         ta.high + tb.high + tc.high + td.high + te.high}),
                                 guardKnee, guardSpan);
        }
        // Lanes with a plain tap take it here even if a neighbour made the group mixed, so their
        // output never goes through the sum or its guard.
        result = hn::IfThenElse(second, lp2, hn::IfThenElse(fourth, lp4, result));
        // Lanes not written get back what the buffer held, which is how ended or unselected lanes
        // keep their outputs.
        hn::StoreU(hn::IfThenElse(written, result, hn::LoadU(df, y)), df, y);
    }
    // This also stores lanes that are not written. That does no harm: run() has already saved the
    // state of an ended lane and reloads a lane's state before using it again.
    hn::Store(z1, df, s.z1.data() + i);
    hn::Store(z2, df, s.z2.data() + i);
    hn::Store(z3, df, s.z3.data() + i);
    hn::Store(z4, df, s.z4.data() + i);
}
#endif
} // namespace HWY_NAMESPACE
} // namespace ladder_lanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "synth/ClassicUnisonLanes.h"

namespace
{
using RunFunction = void (*)(LadderVoiceLanes::State&, size_t, const float*, float*, int, int, bool);

// Both members must come from the same target, as run() steps by width while the function loads
// that many lanes.
struct Form
{
    RunFunction run = nullptr;
    size_t width = 0;
};

// Compiled in one pass only, under HWY_ONCE, when the target namespaces it names exist. The form
// none gives a null function and width 0.
Form formFor(ClassicUnisonLanes::Form f)
{
    switch (f)
    {
    case ClassicUnisonLanes::Form::avx512:
        return {ladder_lanes::N_AVX3::runLanes, ladder_lanes::N_AVX3::width()};
    case ClassicUnisonLanes::Form::avx2:
        return {ladder_lanes::N_AVX2::runLanes, ladder_lanes::N_AVX2::width()};
    case ClassicUnisonLanes::Form::sse4:
        return {ladder_lanes::N_SSE4::runLanes, ladder_lanes::N_SSE4::width()};
    case ClassicUnisonLanes::Form::none:
        break;
    }
    return {};
}
} // namespace

// Both buffers get their full size here, 4096 * 16 = 65536 floats each, so run() only takes
// pointers into them.
LadderVoiceLanes::LadderVoiceLanes()
    : inputs(static_cast<size_t>(maxFrames * maxLanes)), outputs(static_cast<size_t>(maxFrames * maxLanes))
{
    // Lanes that never took coefficients pass no knee.
    state.knee.fill(ladderUnguarded);
    // Keeps the division by span in softCeiling away from zero for those lanes.
    state.span.fill(1.0f);
    state.guardKnee.fill(ladderUnguarded);
}

bool LadderVoiceLanes::available() noexcept
{
    return ClassicUnisonLanes::available();
}

// Spreads one lane's coefficients over the arrays that the vector forms load. c.weights indexes
// the table unchecked, so it must be 0 to 5.
void LadderVoiceLanes::take(int lane, const LadderCoefficients& c) noexcept
{
    const auto i = static_cast<size_t>(lane);
    state.alpha1[i] = c.alpha[0];
    state.alpha2[i] = c.alpha[1];
    state.alpha3[i] = c.alpha[2];
    state.alpha4[i] = c.alpha[3];
    state.beta1[i] = c.beta[0];
    state.beta2[i] = c.beta[1];
    state.beta3[i] = c.beta[2];
    state.beta4[i] = c.beta[3];
    state.k[i] = c.k;
    state.alpha0[i] = c.alpha0;
    state.inputGain[i] = c.inputGain;
    state.knee[i] = c.knee;
    state.span[i] = c.span;
    state.guardKnee[i] = c.guardKnee;
    const auto& w = ladderWeights[static_cast<size_t>(c.weights)];
    state.a[i] = w.a;
    state.b[i] = w.b;
    state.c[i] = w.c;
    state.d[i] = w.d;
    state.e[i] = w.e;
    // As the filter picks its taps: one tap at weight 1, the others 0, is that tap itself.
    const bool onlyTaps = w.a == 0.0 && w.b == 0.0 && w.d == 0.0;
    // LP12 sets second, LP24 sets fourth, and the other rows set neither and need the weighted
    // sum.
    state.second[i] = onlyTaps && w.c == 1.0 && w.e == 0.0 ? -1 : 0;
    state.fourth[i] = onlyTaps && w.c == 0.0 && w.e == 1.0 ? -1 : 0;
}

// Each group of one vector's width loads its lanes' states, runs stretches of frames with constant
// coefficients and saves the states. A lane's frames must not exceed maxFrames, which is not
// checked. Without an event at frame 0 a lane would start on coefficients left from an earlier
// run.
void LadderVoiceLanes::run(std::uint32_t mask) noexcept
{
    const Form form = formFor(ClassicUnisonLanes::form());
    // Must come before the loop, which would never advance with a width of 0.
    if (form.run == nullptr)
        return;
    const int width = static_cast<int>(form.width);
    auto& z = state;
    for (int first = 0; first < maxLanes; first += width)
    {
        // With width 8, first 8 and mask 0x0300 this gives 0x03: the group's first two lanes.
        const std::uint32_t group = (mask >> first) & ((1u << width) - 1u);
        if (group == 0)
            continue;
        // Per lane, the index of the first event not yet applied.
        std::array<int, maxLanes> next{};
        int end = 0;
        for (int i = first; i < first + width; ++i)
        {
            const auto j = static_cast<size_t>(i);
            const bool on = (group >> (i - first) & 1u) != 0 && lanes[j].frames > 0;
            z.written[j] = 0;
            if (!on)
                continue;
            z.z1[j] = lanes[j].state[0];
            z.z2[j] = lanes[j].state[1];
            z.z3[j] = lanes[j].state[2];
            z.z4[j] = lanes[j].state[3];
            z.written[j] = -1;
            end = std::max(end, lanes[j].frames);
            framesRun += static_cast<std::uint64_t>(lanes[j].frames);
        }
        // Runs of frames over which no lane of the group changes its coefficients or ends.
        for (int f = 0; f < end;)
        {
            // For one lane of 64 frames with events at 0 and 20, and another of 48 frames with one
            // at 0, the stretches are 0 to 20, 20 to 48 and 48 to 64.
            int until = end;
            bool mixed = false;
            for (int i = first; i < first + width; ++i)
            {
                const auto j = static_cast<size_t>(i);
                if (z.written[j] == 0)
                    continue;
                auto& lane = lanes[j];
                // The state is saved at once, because later stretches keep stepping this lane
                // along with its neighbours.
                if (lane.frames == f)
                {
                    lane.state = {z.z1[j], z.z2[j], z.z3[j], z.z4[j]};
                    z.written[j] = 0;
                    continue;
                }
                auto& at = next[j];
                // One event is taken per pass. A second one at the same frame makes until equal f,
                // so an empty stretch runs and the next pass takes it. Frames must ascend, or
                // until would fall behind f.
                if (at < lane.eventCount && lane.events[at].frame == f)
                {
                    const auto& event = lane.events[at];
                    if (event.clear)
                        z.z1[j] = z.z2[j] = z.z3[j] = z.z4[j] = 0.0f;
                    take(i, event.coefficients);
                    ++at;
                }
                until = std::min(until, lane.frames);
                if (at < lane.eventCount)
                    until = std::min(until, lane.events[at].frame);
                // A single live lane that needs the weighted sum switches it on for the whole
                // group.
                mixed = mixed || (z.second[j] == 0 && z.fourth[j] == 0);
            }
            form.run(z, static_cast<size_t>(first), inputs.data(), outputs.data(), f, until, mixed);
            f = until;
        }
        // The lanes that last until end never meet the check for an ended lane above, so their
        // states are saved here.
        for (int i = first; i < first + width; ++i)
        {
            const auto j = static_cast<size_t>(i);
            if (z.written[j] != 0)
                lanes[j].state = {z.z1[j], z.z2[j], z.z3[j], z.z4[j]};
        }
    }
}

#endif
