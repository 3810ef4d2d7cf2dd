#pragma once

#include "processor/ModulationInput.h"

// The modulation input record: each voice owns one (its monoInput stays 0, mostRecentVoice links the
// voice itself) and the processor owns one for the instrument-wide clock. voiceModeChanging is the hold
// flag; modulators keep their values while it is set.
using QMVoiceRecord = ModulationInput;
