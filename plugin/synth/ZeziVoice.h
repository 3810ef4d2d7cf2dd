#pragma once

#include "synth/QMInstrumentVoice.h"

class QMPluginProcessor;

// The synthesizer voice. It follows its notes (envelope, glide, modulation clock) but renders silence:
// oscillators, mixer and filter come with the voice's sound.
class ZeziVoice : public QMInstrumentVoice
{
public:
    ZeziVoice(QMPluginProcessor& processor, int index);

    StereoFrame renderNextFrame() override;
};
