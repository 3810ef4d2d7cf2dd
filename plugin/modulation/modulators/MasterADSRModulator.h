#pragma once

#include "modulation/modulators/ADSRModulator.h"

class QMADSR;
class QMInterpolatorLinear;

// The ADSR that also shapes every voice's amplitude envelope: the voices copy its times, curves and
// sustain at each note and scale their velocity by its depth. Once the processor's envelope parameters
// exist it edits those instead of its own, so host automation of them is heard.
class MasterADSRModulator : public ADSRModulator
{
public:
    static constexpr int typeNumber = 22;
    // The processor's "Attack" ... "Release_Curve", in the list's order.
    static constexpr int firstProcessorParameter = 32;

    MasterADSRModulator(ModulationManager& manager, ModulationComponent* frame);
    ~MasterADSRModulator() override;

    // Message thread: switches to the processor's envelope parameters when they exist and it still uses
    // its own; the own ones go. Cables to its own pins are not carried over.
    void bindToProcessorParameters();
    bool ownsParameters() const noexcept { return ownParameters; }

    // Audio thread, lock- and allocation-free: copies times (undivided: the voice envelope runs every voice
    // sample), curves (decay and release negated) and sustain into a voice's envelope and sustain smoother;
    // answers the velocity depth 0..1.
    float applyToVoiceEnvelope(QMADSR& voiceEnvelope, QMInterpolatorLinear& voiceSustain) const noexcept;

    ModulationSlider* getDepthSlider() const noexcept { return depthSlider.get(); }

    // The base reset, but a locked processor envelope parameter keeps its value, as the processor's own
    // reset keeps it.
    void resetToDefaults() override;
    // Bound to the processor's envelope parameters, the frame's saved copies of them are not read back:
    // the state's own attributes carry those values (read first, with their locks).
    void readFromXml(juce::XmlElement& element) override;
    void refreshControls() override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

private:
    // The parameter behind a knob of the stage or duration sliders; nullptr for any other slider.
    QMParameter* hostParameterOf(juce::Slider* knob) const;

    std::unique_ptr<ModulationSlider> depthSlider;
    bool ownParameters = true;
    // The lock state last drawn for each slider of the list, to repaint only on a change.
    std::array<bool, 8> lastLockState{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MasterADSRModulator)
};
