/*
 * Answers from sizes fixed at compile time whether the VST 2 speaker arrangement struct itself
 * contains eight speaker entries.
 */
#include "Vst2Compatibility.h"

namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

namespace zezi::host
{
bool Vst2Compatibility::speakerArrangementsHaveRoom()
{
    return sizeof(Vst2::VstSpeakerArrangement) >= 2 * sizeof(int) + 8 * sizeof(Vst2::VstSpeakerProperties);
}
} // namespace zezi::host
