#pragma once

// Seed sequences: each starts somewhere (the clock, seconds since the epoch, at run time) and continues
// s = 1664525 s + 1013904223 for every further seed. Generators built without a seed take the next seed
// of the sequence bound to the building thread, or of the process-wide one when none is bound, so an
// owner that binds its own sequence while it builds its generators seeds them all from one place.

#include <atomic>
#include <cstdint>

namespace gam
{

class SeedSequence
{
public:
    explicit SeedSequence(std::uint32_t start) : state(start) {}
    SeedSequence(const SeedSequence&) = delete;
    SeedSequence& operator=(const SeedSequence&) = delete;

    // Where a new owner's sequence starts at run time: the process-wide sequence, which starts from the
    // clock, gives the next seed, scrambled so that two owners' sequences lie far apart on the cycle and
    // owners built in the same second do not share their draws.
    static std::uint32_t ownerStart();

    // This sequence's next seed; thread-safe.
    std::uint32_t take();

    // The next seed of the sequence bound to the calling thread, else of the process-wide one.
    static std::uint32_t next();
    // Restarts the process-wide sequence at s (tests only).
    static void restart(std::uint32_t s);

    // Binds a sequence to the calling thread while it lives; scopes nest.
    class Scope
    {
    public:
        explicit Scope(SeedSequence& sequence);
        ~Scope() { close(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // Ends the binding before destruction; closing twice does nothing.
        void close() noexcept;

    private:
        SeedSequence* previous;
        bool open = true;
    };

private:
    std::atomic<std::uint32_t> state;
};

} // namespace gam
