#pragma once

// Sets the processor's envelope parameters, which the Master ADSR hands to every voice at its note start:
// tests about something other than the envelope give their notes a short, straight one.
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/MasterADSRModulator.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"

namespace mastertest
{
struct EnvelopeTimes
{
    float attack = 0.002f, decay = 0.002f, sustain = 1.0f, release = 0.004f;
};

// Times in seconds (2 ms at least), sustain 0..1, all three curves straight.
inline void setMasterEnvelope(QMPluginProcessor& processor, const EnvelopeTimes& e = {})
{
    namespace I = ZeziParameterIndex;
    const auto scaled = [&processor](int index, float value)
    {
        if (auto* p = processor.getParameterByIndex(index))
            p->setScaledValueClamped(value, true);
    };
    scaled(I::attack, e.attack);
    scaled(I::decay, e.decay);
    scaled(I::sustain, e.sustain);
    scaled(I::release, e.release);
    for (const int curve : {I::attackCurve, I::decayCurve, I::releaseCurve})
        if (auto* p = processor.getParameterByIndex(curve))
            p->setValue(0.5f);
}

// The Master ADSR's velocity depth, normalised; false when the row holds no Master ADSR.
inline bool setVelocityDepth(QMPluginProcessor& processor, float depth)
{
    auto* manager = processor.modulationManager.get();
    auto* master = manager != nullptr ? manager->getMasterAdsr() : nullptr;
    auto* parameter = master != nullptr ? master->getDepthSlider()->getParameter() : nullptr;
    if (parameter == nullptr)
        return false;
    parameter->setValue(depth);
    return true;
}
} // namespace mastertest
