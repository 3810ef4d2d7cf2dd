#pragma once

#include "processor/QMPluginProcessor.h"

class QMOption;

// The synthesizer's processor: the concrete plug-in that both wrappers create.
class ZeziAudioProcessor : public QMPluginProcessor
{
public:
    ZeziAudioProcessor();
    ~ZeziAudioProcessor() override;

    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;

    void createEditorComponent() override;
    void createParameters() override;
    void createPluginOptions() override;
    void enterNonRealtimeMode() override;
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    int computeLatencySamples() override;
    void createVoice(int index) override;

    // One stereo output bus "Output", no input.
    static BusesProperties synthesizerBuses();

    QMOption* enableMtsOption = nullptr;
    std::unique_ptr<EffectRow> effectRow;
};
