#pragma once

#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "synth/OscGenerators.h"
#include "synth/QMOscBase.h"

// A main and a SUB generator of one shape, on TUNE and SUB alone. The SUB generator always runs but is
// heard only while its frequency differs from the main one; then the output is the mean of the two.
template <class Generator> class QMSimpleOscBase : public QMOscBase
{
public:
    QMSimpleOscBase()
    {
        controlLabels = {"TUNE", "SUB", "--", "--", "--"};
        centredControls[1] = true;
        centredControls[2] = true;
        centredControls[3] = true;
    }

    float tick() override
    {
        subSwitch.switchTo(subActive ? 1.0f : 0.0f);
        const float m = oscgen::tick(mainGenerator);
        const float s = oscgen::tick(subGenerator);
        return subSwitch.mix(m, (s + m) * 0.5f);
    }

    void setPhase(float phase) override
    {
        oscgen::setPhase(mainGenerator, phase);
        oscgen::setPhase(subGenerator, phase);
    }

    void clear() override
    {
        subSwitch.clear();
        subActive = false;
        oscgen::clear(mainGenerator);
        oscgen::clear(subGenerator);
    }

    void updatePitch() override
    {
        const float f = applyDrift();
        oscgen::setFrequency(mainGenerator, f);
        const float s = f * subRatio;
        subActive = s != f;
        // An equal SUB frequency leaves the generator where it was: it is not heard.
        if (subActive)
            oscgen::setFrequency(subGenerator, s);
    }

    void updatePitchStereo() override { updatePitch(); }

    void setDomain(gam::Domain& d) override
    {
        QMOscBase::setDomain(d);
        mainGenerator.domain(d);
        subGenerator.domain(d);
        // The switch follows the voice's rate too, so its ramp lasts 10 ms at any oversampling.
        subSwitch.setDomain(d);
    }

    // 0: main alone, 1: mean of main and SUB.
    QMSwitchedCrossfader subSwitch{0.01f};
    bool subActive = false;
    Generator mainGenerator;
    Generator subGenerator;
};
