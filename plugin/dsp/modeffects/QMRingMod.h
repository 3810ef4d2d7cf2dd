#pragma once

#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Sine.h"

// Sine-carrier ring modulation, blended with a model of a diode ring:
// blend 0 is the plain product, 1 the diode model. One carrier step per call.
class QMRingMod : public QMTolmarListener
{
public:
    QMRingMod() = default;

    // The carrier restarts at phase 0.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    // The diode ring's output for one signal and carrier value.
    static float diodeProduct(float signal, float carrier);

    // Written by the owner; the plain product until then.
    float blend = 0.0f;
    float lastCarrier = 0.0f;
    float lastDiodeLeft = 0.0f;
    float lastDiodeRight = 0.0f;
    gam::Sine<float> carrier{440.0f, 0.0f};

private:
    float modulate(float x, float c, float& lastDiode) const;
};
