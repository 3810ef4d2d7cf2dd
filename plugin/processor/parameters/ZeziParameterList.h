#pragma once

// The synthesizer's parameter list as one table: every parameter's display name, XML key, kind with its
// arguments, default, randomisation and lock flags and modulation pin. The processor's createParameters
// calls ZeziParameterList::create(parameters, modulationManager) right after the macros, which appends the
// 60 synthesizer parameters (indices 32..91, see ZeziParameterIndex.h) with their item texts and pins;
// createInstrumentParameters (QMInstrumentParameters.h) appends the last four rows of the same table.

#include "QMInstrumentParameters.h"
#include "QMParameter.h"

#include <span>
#include <vector>

class ModulationPinRegistry;

class ZeziParameterList
{
public:
    enum class Kind
    {
        plain,          // QMParameter with the row's maps and an empty unit label
        comboBox,       // QMParameterComboBox with the row's items
        scaleSelector,  // QMParameterScaleSelector
        boolean,        // QMParameterBoolean, empty text kind
        unison,         // QMParameterZeziUnison
        percent,        // QMParameterPercent
        pan,            // QMParameterPan
        quantizedPitch, // QMQuantizedPitchParam over the row's octaves
        pitchShiftFree, // QMPitchShiftParam over the row's octaves, whole-semitone snapping off
        filter,         // QMParameterFilter in the row's filter mode
        resonance,      // QMParameterResonance
        gain            // QMParameterGain with the row's maps
    };

    enum Flags : int
    {
        none = 0,
        notRandomizable = 1,
        notLockable = 2,
        separatelyRandomized = 4
    };

    struct Row
    {
        const char* name;
        const char* xmlKey;
        Kind kind;
        float defaultValue;
        int flags;
        bool pin;
        QMParameter::MapFunction from0to1 = nullptr; // plain and gain kinds
        QMParameter::MapFunction to0to1 = nullptr;
        std::span<const char* const> items = {}; // combo boxes
        int octaves = 0;                         // pitch kinds
        int filterMode = 0;                      // filter kind
    };

    /** Appends the 60 synthesizer parameters. Pins are made on the given modulation row (none without one)
        at 0.5, 0.95 of their control. The caller takes ownership. */
    static void create(std::vector<QMParameter*>& parameters, ModulationPinRegistry* pins = nullptr);

    /** The 60 synthesizer rows followed by the four instrument-level rows. */
    static std::span<const Row> getRows();
    static std::span<const Row> getSynthRows();
    static std::span<const Row> getInstrumentRows();

    /** Makes one parameter from its row; the caller takes ownership. */
    static QMParameter* make(const Row& row, ModulationPinRegistry* pins);

    static constexpr float pinX = 0.5f;
    static constexpr float pinY = 0.95f;
};
