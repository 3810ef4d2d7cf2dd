#pragma once

#include "dsp/pitch/QMGranulator.h"
#include "effects/Effect.h"
#include "gam/Domain.h"

#include <atomic>
#include <memory>

class EffectIconButton;
class ModulationComboBox;
class QMQuantizedPitchParam;

// Records the input and plays it back as a cloud of overlapping grains whose size, speed, rate, pitch
// and stereo placement the controls set, each with a random deviation.
class GranulatorEffect : public Effect
{
public:
    // What the controls give the grain scheduler.
    struct CloudSettings
    {
        int grainLength;
        double sizeDeviation, speed, speedDeviation, rate, rateDeviation, pitch, pitchDeviation, spread;
    };
    struct ControlValues
    {
        float grainSeconds, sizeDeviation, speed, speedDeviation, grainsPerSecond, rateDeviation, pitchRatio,
            pitchDeviation, spread;
        bool alternateSpeed;
    };

    GranulatorEffect(EffectRow* row, EffectComponent* frame);
    ~GranulatorEffect() override;

    static CloudSettings cloudSettings(const ControlValues& values, double sampleRate);

    void readFromXml(juce::XmlElement& element) override;
    void updateParameters() override;
    void refreshControls() override;
    void clear() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return core.processMono(input); }

    QMGranulator core;
    gam::DomainObserver sampleRate;
    std::unique_ptr<EffectSlider> grainSize, sizeDeviation, speed, speedDeviation, rate, rateDeviation, pitch,
        pitchDeviation, freeze, spread;
    std::unique_ptr<EffectIconButton> alternateSpeed;
    std::unique_ptr<ModulationComboBox> quantize;

private:
    void refreshPitchDisplay();
    // Gives the core's cloud and freeze what the controls say now.
    void writeCoreSettings();

    QMQuantizedPitchParam* pitchParameter = nullptr;
    std::atomic<bool> refreshPending{false};
};
