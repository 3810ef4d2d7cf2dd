#include "synth/ZeziVoice.h"

#include "modulation/ModulationManager.h"

ZeziVoice::ZeziVoice(QMPluginProcessor& p, int index) : QMInstrumentVoice(p, index)
{
}

StereoFrame ZeziVoice::renderNextFrame()
{
    if (finished)
        return {};
    pressure.getNextValue();
    timbre.getNextValue();
    if (modulationManager != nullptr && modulationManager->tickVoice(voiceRecord, voiceIndex))
        updateParameters();
    if (envelope.done)
    {
        finished = true;
        return {};
    }
    envelope.setSustainLevel(sustainLevel.target);
    if (legato)
    {
        baseFrequency = glide.getNextValue();
        notePitchbendChanged();
        if (isActive() && currentlyPlayingNote.keyState == juce::MPENote::off)
            idle = true;
    }
    velocityGain.getNextValue();
    envelope.process();
    return {};
}
