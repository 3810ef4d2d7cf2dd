#pragma once

#include <cstdint>
#include <vector>

class ADSRModulator;
class MasterADSRModulator;
class ModulationComponent;
class ModulationOutput;
class Modulator;
class PinComponent;
class SpectralFollowerModulator;

// What the audio thread walks of the modulation row: built on the message thread after every edit and
// handed over whole, so the clocks never see a list half-changed. Nothing it names is freed while a
// published copy can still be read.
struct PublishedModulationRow
{
    enum class Envelope : std::uint8_t
    {
        none,
        // Note starts retrigger it and note ends release it.
        sustaining,
        // Note starts retrigger it; note ends leave it alone.
        oneShot
    };

    struct Frame
    {
        ModulationComponent* frame = nullptr;
        Modulator* modulator = nullptr;
        std::vector<ModulationOutput*> outputs;
        // Positions in outputs, ascending, of the outputs some target of the row reads: only those are
        // written by the row's steps (nothing else reads an output's values).
        std::vector<int> wired;
        // Each output reads the table column of its own index (Macro, MIDI Input).
        bool byIndex = false;
        Envelope envelope = Envelope::none;
        // The ADSR kinds (the Master ADSR included): they follow the last-started voice.
        ADSRModulator* adsr = nullptr;
        // A Spectral Follower: the processor measures what it asks for.
        const SpectralFollowerModulator* follower = nullptr;
        // The envelope's trigger input has a cable: notes leave it alone.
        bool triggerPatched = false;
    };

    struct Target
    {
        PinComponent* pin = nullptr;
        std::vector<PinComponent*> sources;
    };

    std::vector<Frame> frames;
    // Targets with at least one source: summed at every step.
    std::vector<Target> targets;
    // Targets without a source: they sum to 0, so once a step has written that (and the previous value) for
    // the instrument or a voice, later steps over the same row change nothing there.
    std::vector<PinComponent*> idleTargets;
    // Counts the rows published by the instrument; the audio side tells rows apart by it.
    std::uint64_t serial = 0;
    // The third frame's Master ADSR, which shapes every voice's amplitude envelope; none when another
    // type stands there.
    MasterADSRModulator* masterAdsr = nullptr;
};
