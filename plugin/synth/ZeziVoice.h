#pragma once

#include "synth/QMInstrumentVoice.h"

class QMPluginProcessor;

// The synthesizer voice. It makes no sound yet: oscillators, mixer and filter come with the voice.
class ZeziVoice : public QMInstrumentVoice
{
public:
    ZeziVoice(QMPluginProcessor& processor, int index);

    void noteStarted() override;
    void noteStopped(bool allowTailOff) override;
    void notePressureChanged() override {}
    void notePitchbendChanged() override {}
    void noteTimbreChanged() override {}
    void noteKeyStateChanged() override {}
    void renderNextBlock(juce::AudioBuffer<float>&, int, int) override {}

private:
    QMPluginProcessor& processor;
};
