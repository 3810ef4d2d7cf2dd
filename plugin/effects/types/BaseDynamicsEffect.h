#pragma once

#include "effects/Effect.h"

#include <atomic>
#include <memory>

class EffectIconButton;
class QMMeterAmplitude;

// Base of the compressor, limiter, auto compressor and gate: the sidechain switch, the detector signal,
// the wide meter with the core's level, and a per-sample entry without the base's dry/wet stage (the
// effects that mix do it in their frame routine).
class BaseDynamicsEffect : public Effect
{
public:
    static constexpr int dynamicsMeterWidth = 15;

    BaseDynamicsEffect(EffectRow* row, EffectComponent* frame);
    ~BaseDynamicsEffect() override;

    void updateParameters() override;
    void refreshControls() override;
    // The base's layout shows every switch; the sidechain switch stays hidden while no sidechain exists.
    void setMinimised(bool shouldBeMinimised, bool force) override;

    // What the core's gain computer hears: the row's sidechain level when in use, else the input. The
    // cores hear a stereo detector as its louder channel.
    StereoFrame detectorOf(StereoFrame in) const noexcept;
    float detectorOf(float in) const noexcept;

    // Always false: this instrument has no audio input to feed a sidechain.
    static bool isSidechainAvailable() noexcept { return false; }

    // Written at parameter updates (audio thread), shown by the meter (message thread).
    std::atomic<float> gainChangeDb{0.0f};
    std::atomic<float> makeupDb{0.0f};
    std::atomic<float> thresholdDb{0.0f};
    std::atomic<float> hysteresisDb{0.0f};
    std::atomic<bool> flipMeter{false};

    std::unique_ptr<EffectIconButton> sidechainButton;
    StereoFrame lastWet;

protected:
    // A 20-pixel picture switch in the header strip (right of the ones made before it).
    std::unique_ptr<EffectIconButton> makeHeaderSwitch(const juce::String& name, float defaultValue,
                                                       const char* offSvg, size_t offSize, const char* onSvg,
                                                       size_t onSize, const juce::String& tooltip);
    // The "P" switch: peak (on) or RMS (off) level detection, placed right of the switches before it.
    std::unique_ptr<EffectIconButton> makePeakSwitch(float defaultValue, const juce::String& tooltip);
    // The core's detector level beside the output bars, on the 15-pixel meter.
    void attachLevelMeter(QMMeterAmplitude& level);
    // The meter's dB values that the dynamics effects write at each parameter update.
    void writeMeter(float gainChange, float makeup, float threshold) noexcept;

    bool useSidechain = false;
};
