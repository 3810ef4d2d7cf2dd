#pragma once

// The four instrument-level parameters "Legato", "Master Transpose", "Randomize Unison Phase" and
// "Legato Modulators" (indices 92..95). QMPluginProcessor::createInstrumentParameters calls
// createInstrumentParameters(parameters) after registering the plug-in's list, keeps the four pointers,
// hands them to the host and binds the global settings panel's controls to them.

#include <array>
#include <vector>

class QMParameter;

struct QMInstrumentParameters
{
    QMParameter* legato = nullptr;
    QMParameter* transpose = nullptr;
    QMParameter* randomUnisonPhase = nullptr;
    QMParameter* legatoModulators = nullptr;

    std::array<QMParameter*, 4> all() const
    {
        return {legato, transpose, randomUnisonPhase, legatoModulators};
    }
};

/** Appends the four in their order; the caller takes ownership. Only "RandUniPhz" and "LegatoMod" get the
    processor as owner (the caller sets it). */
QMInstrumentParameters createInstrumentParameters(std::vector<QMParameter*>& parameters);
