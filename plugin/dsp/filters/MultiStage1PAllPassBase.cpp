#include "dsp/filters/MultiStage1PAllPassBase.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

MultiStage1PAllPassBase::MultiStage1PAllPassBase(int maximumStages)
    : stages(size_t(std::max(2, maximumStages)), gam::AllPass1<float, float>(1000.0f)),
      maxStages(std::max(2, maximumStages))
{
    activeStages = std::min(activeStages, maxStages);
}

void MultiStage1PAllPassBase::clear()
{
    for (auto& s : stages)
        s.zero();
}

void MultiStage1PAllPassBase::onDomainChange(double)
{
    retuneNeeded = true;
}

void MultiStage1PAllPassBase::setDomain(gam::Domain& d)
{
    // Followed as well, so that every notice of the stages' domain reaches onDomainChange.
    QMTolmarListener::setDomain(d);
    retuneNeeded = true;
    stageFader.setDomain(d);
    for (auto& s : stages)
        s.domain(d);
}

void MultiStage1PAllPassBase::setStageCount(int n)
{
    const int count = n <= 1 ? 2 : std::min(n, maxStages);
    if (count == activeStages)
    {
        // Back to the present count before the fade finished: fade the chain back in.
        stageFader.switchTo(0.0f);
        return;
    }
    stageFader.switchTo(1.0f);
    if (stageFader.isRamping())
        return;
    activeStages = count;
    retuneNeeded = true;
    stageFader.switchTo(0.0f);
}

float MultiStage1PAllPassBase::process(float x)
{
    const size_t count = size_t(activeStages);
    auto* stage = stages.data();
    for (size_t j = 0; j + 1 < count; ++j)
    {
        x = stage[j](x);
        if (std::fabs(stage[j].state()) < filtermath::stateFloor)
            stage[j].zero();
    }
    lastButOneOutput = x;
    x = stage[count - 1](x);
    if (std::fabs(stage[count - 1].state()) < filtermath::stateFloor)
        stage[count - 1].zero();
    return stageFader.mix(x, 0.0f);
}
