#pragma once

#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Nonlinear four-stage transistor ladder: four coupled differential equations
// with tanh stage saturation, integrated by classical Runge-Kutta at twice
// the sample rate. The output may be taken after any stage.
class QMLadderFilter : public QMTolmarListener
{
public:
    struct Channel
    {
        int outputStage = 3;
        int stepsPerSample = 2;
        double sixth = 1.0 / 6.0;
        double timeStep = 1.0;
        double halfStep = 0.5;
        double stepSixth = 1.0 / 6.0;
        // Feedback from the fourth stage to the input; 0 to 4 in use.
        double resonance = double(0.1f);
        // Radians per second.
        double cutoff = 6.283185307179586 * 1000.0;
        double state[4] = {0.0, 0.0, 0.0, 0.0};
        double saturation = 3.0;
        double inverseSaturation = 1.0 / 3.0;
    };

    QMLadderFilter();

    void onDomainChange(double ratio) override { updateTimeStep(); }
    // Nothing to snap: the owner writes every setting directly.
    void reset() override {}
    void clear() override;

    float processSample(Channel& channel, float x);
    // Both channels at once, bit for bit as processSample on each.
    StereoFrame processStereo(StereoFrame x);

    // The two-channel pass's vector width: two lanes, or four where the CPU has AVX2.
    enum class Lanes
    {
        two,
        four
    };
    // The width in use: the widest this CPU runs, or a narrower one set by limitLanesTo.
    static Lanes lanes() noexcept;
    // Uses at most `widest` from now on (tests compare the widths). Returns the width now in use.
    static Lanes limitLanesTo(Lanes widest) noexcept;

    Channel left, right;
    int oversampling = 2;
    double cutoffRadians = 6.283185307179586 * 1000.0;
    double sampleRate = 44100.0;
    double timeStep = 1.0 / (2.0 * 44100.0);
    double twoPi = 6.283185307179586;

private:
    void updateTimeStep();
};
