#include "synth/ZeziVoice.h"

ZeziVoice::ZeziVoice(QMPluginProcessor& p, int index) : processor(p)
{
    voiceIndex = index;
}

void ZeziVoice::noteStarted() {}

void ZeziVoice::noteStopped(bool) { clearCurrentNote(); }
