#pragma once

#include <array>

class QMInstrument;

// Which of the instrument's first 16 voices sound: the voices are fetched under the voice lock, their
// active flags read after it is released. All false without an instrument.
std::array<bool, 16> findSoundingVoices(QMInstrument* instrument);
