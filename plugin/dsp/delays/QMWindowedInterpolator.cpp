/*
 * Advances two phase accumulators half a cycle apart and keeps the window value of each one's
 * latest phase for mixTaps. Only the step functions refresh the windows, so clear() shows in the
 * mix from the next step on. They also report the wrap, the moment at which a delay may move the
 * tap under that window.
 */
#include "dsp/delays/QMWindowedInterpolator.h"

#include "gam/Phase32.h"

#include <cmath>

namespace
{
constexpr float startHz = 10.0f;
constexpr std::uint32_t halfCycle = 1u << 31;

bool advance(gam::Accum<>& a)
{
    // The old phase must be saved before the step. From 0xF0000000 a step of 0x20000000 lands on
    // 0x10000000, negative to non-negative as signed, so it counts as a wrap; passing half a cycle
    // does not.
    const std::uint32_t before = a.phaseI();
    a.nextPhaseI();
    return QMWindowedInterpolator::wraps(before, a.phaseI());
}
} // namespace

QMWindowedInterpolator::QMWindowedInterpolator() : accumulator1(startHz, 0.0), accumulator2(startHz, 0.5)
{
}

void QMWindowedInterpolator::clear()
{
    accumulator1.phaseI(0u);
    accumulator2.phaseI(halfCycle);
}

void QMWindowedInterpolator::setDomain(gam::Domain& d)
{
    accumulator1.domain(d);
    accumulator2.domain(d);
}

void QMWindowedInterpolator::setFrequency(float hz)
{
    accumulator1.freq(hz);
    accumulator2.freq(hz);
}

void QMWindowedInterpolator::stepWindows()
{
    stepWindow1();
    stepWindow2();
}

bool QMWindowedInterpolator::stepWindow1()
{
    const bool wrapped = advance(accumulator1);
    window1 = windowFor(accumulator1.phaseI());
    return wrapped;
}

bool QMWindowedInterpolator::stepWindow2()
{
    const bool wrapped = advance(accumulator2);
    window2 = windowFor(accumulator2.phaseI());
    return wrapped;
}

float QMWindowedInterpolator::phase1() const
{
    return gam::unitPhase(accumulator1.phaseI());
}

float QMWindowedInterpolator::phase2() const
{
    return gam::unitPhase(accumulator2.phaseI());
}
