#pragma once

#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include <cstdint>

// Six quantising and bit-mangling modes driven by one amount 0..1:
//   0 Bitcrush (and any other mode), 1 Bit AND, 2 Bit XOR, 3 Bent, 4 CRISPR, 5 Dust.
// The owner blends dry and crushed signal with crossfade.
class QMMultimodeBitcrusher : public QMTolmarListener
{
public:
    enum Mode
    {
        bitcrush = 0,
        bitAnd = 1,
        bitXor = 2,
        bent = 3,
        crispr = 4,
        dust = 5
    };

    QMMultimodeBitcrusher();

    void reset() override;
    // Back to the settings and crossfade it was built with; the mode stays.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    // Amounts outside 0..1 are held to it; an unchanged amount does nothing.
    void setBits(float newAmount);
    float processSample(float x) const;
    // processSample held to -1..1, per channel.
    StereoFrame processStereo(StereoFrame in) const;
    float processMono(float x) const;

    int mode = bitcrush;
    float bitDepth = 0.0f;
    float amount = 0.0f;
    float quantStep = 1.0f;
    std::uint32_t dustMask = 0;
    QMSwitchedCrossfader crossfade{0.01f};

private:
    float crush(float x) const;
    float bitAndMode(float x) const;
    float bitXorMode(float x) const;
    float bentMode(float x) const;
    float crisprMode(float x) const;
    float dustMode(float x) const;
};
