#pragma once

#include "modulation/modulators/LevelFollowerModulator.h"

#include <atomic>
#include <memory>

class QMRadioCombo;

// Modulator type 4, the "Spectral Follower": follows one measure of the frequency content of the voices' mono
// sum, chosen by AnalysisMode: brightness (0), darkness (1), noisiness (2) or tonalness (3); any other mode
// brightness. The processor measures only what some follower of the row asks for.
class SpectralFollowerModulator : public LevelFollowerModulator
{
public:
    static constexpr int typeNumber = 4;
    static constexpr int radioWidth = 120;
    static constexpr int radioY = 42;

    enum Measure
    {
        brightness = 0,
        darkness = 1,
        noisiness = 2,
        tonalness = 3
    };

    SpectralFollowerModulator(ModulationManager& manager, ModulationComponent* frame);
    ~SpectralFollowerModulator() override;

    void refreshParameters() override;
    void resetToDefaults() override;

    // AnalysisMode's item, unmodulated (any thread; the processor reads it at block start).
    int getAnalysisMode() const noexcept;
    // The measure the follower reads, as set by the last refresh.
    int getFollowedMeasure() const noexcept { return measure.load(std::memory_order_relaxed); }
    QMRadioCombo& getAnalysisModeCombo() const noexcept { return *analysisMode; }

protected:
    float followedInput(const QMVoiceRecord& input) const override;

private:
    std::atomic<int> measure{brightness};
    std::unique_ptr<QMRadioCombo> analysisMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpectralFollowerModulator)
};
