#pragma once

#include "dsp/delays/QMFeedbackEffect.h"
#include "dsp/filters/QMHilbertNetwork.h"
#include "dsp/filters/QMInterpolatedSerialFilters.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/CSine.h"

#include <complex>

// Single-sideband frequency shifter: each channel is band-limited, split by a
// Hilbert network into in-phase and quadrature parts and multiplied by a
// rotating phasor; the real part is the input moved by the oscillator's
// frequency. Feedback is soft-clipped before the shifter. The owner writes
// the oscillator's frequency (the shift in Hz, negative to shift down) and
// rotation, and the feedback. Returns the shifted signal.
class QMFrequencyShifter : public QMFeedbackEffect
{
public:
    QMFrequencyShifter();

    // The band-limiting filters' smoothers jump.
    void reset() override;
    // The phasor restarts at (amplitude, 0); every all-pass and filter state is zeroed.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    static void initHilbertNetwork(QMHilbertNetwork& network);
    // (in phase, quadrature) of x.
    static std::complex<float> processHilbert(QMHilbertNetwork& network, float x);
    // Keeps shifted content between 20 Hz and just below Nyquist.
    void updateBandLimits();

    gam::CSine<float> oscillator{440.0f, 1.0f, 1.0f};
    std::complex<float> lastPhasor{1.0f, 0.0f};
    float lastInPhaseLeft = 0.0f, lastQuadratureLeft = 0.0f;
    float lastInPhaseRight = 0.0f, lastQuadratureRight = 0.0f;
    QMHilbertNetwork leftNetwork;
    QMHilbertNetwork rightNetwork;
    QMInterpolatedSerialFilters bandLimits;

private:
    // The phasor before rotation; then rotates it and keeps its length.
    std::complex<float> nextPhasor();
};
