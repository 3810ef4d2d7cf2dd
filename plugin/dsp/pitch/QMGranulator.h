#pragma once

#include "dsp/pitch/QMGrainBuffer.h"
#include "dsp/pitch/QMGrainCloud.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Records its stereo input into a two-second capture ring and plays grains
// from it. clear and a rate change restore the cloud's defaults and empty the
// ring; only a rate change (never the audio thread) re-sizes the ring.
class QMGranulator : public QMTolmarListener
{
public:
    QMGranulator();

    // Re-sizes the ring for the new rate, then as clear.
    void onDomainChange(double ratio) override;
    // Defaults and silence in place, without allocating.
    void clear() override;

    // The owner writes the cloud's settings directly; the reference stays valid.
    QMGrainCloud& getGrainCloud() { return cloud; }
    // 0 records only new input; 1 keeps the old content.
    void setFreeze(float amount) { buffer.freeze = amount; }

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    void rebuildGrainCloud();
    void resizeCaptureBuffer();

    const QMGrainBuffer& getBuffer() const { return buffer; }

private:
    void restoreDefaults();

    QMGrainBuffer buffer;
    QMGrainCloud cloud;
};
