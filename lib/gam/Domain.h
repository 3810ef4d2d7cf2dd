#pragma once

// Sample-rate domains and the observers that follow them.
//
// A Domain holds a sample rate and tells every attached DomainObserver,
// synchronously, when that rate changes.
//
//   spu()  samples per unit: the sample rate in Hz (samples per second)
//   ups()  units per sample: its inverse, the sample period in seconds
//
// An observer built without a domain attaches to the open DomainScope's domain
// (DomainScope.h), else to the process-wide master domain (rate 1 until set);
// domain(d) moves it to another domain and calls onDomainChange(new / old rate).
// Observers keep their own copy of spu() and ups(): no indirection per read.
//
// The master domain is one per process, shared by every plug-in instance in
// it: an instance builds its cores inside a scope on its own domain, so none
// of them follows the master and no instance sets the master's rate.
//
// Attach, detach, moves and rate changes take one process-wide lock; none of
// them belongs on the audio thread. Observers link into an intrusive list, so
// attaching and detaching is O(1) without allocation. A notification tolerates
// observers being created or destroyed from inside onDomainChange.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace gam
{

class DomainObserver;

class Domain
{
public:
    // Rate 1 by default, as the master domain starts.
    explicit Domain(double samplesPerUnit = 1.0);
    // Observers still attached become detached: they keep their last rate.
    ~Domain();

    Domain(const Domain&) = delete;
    Domain& operator=(const Domain&) = delete;

    double spu() const noexcept { return spuValue.load(std::memory_order_relaxed); }
    double ups() const noexcept { return upsValue.load(std::memory_order_relaxed); }

    // Sets the rate and notifies every observer with ratio new / old. An
    // unchanged rate still notifies (ratio 1) so a prepare always re-sizes.
    // Non-finite or non-positive rates are ignored.
    void spu(double samplesPerUnit);
    // As spu(), but gives up instead of waiting when another thread holds the domains (an observer
    // joining or leaving): false then, and nothing changed. For the audio thread.
    bool trySpu(double samplesPerUnit);
    // As spu(), without the domains' lock, for a domain of one owner's own: its observers are the owner's
    // members, joined and left only while the owner is built or destroyed, and one thread at a time changes
    // its rate. For the audio thread.
    void spuUnlocked(double samplesPerUnit);

    std::size_t observerCount() const;
    bool hasObserver(const DomainObserver& o) const;

    // The process-wide default domain; never destroyed.
    static Domain& master();

private:
    friend class DomainObserver;
    // With the domains' lock held, or by spuUnlocked's owner.
    void changeRate(double samplesPerUnit);
    struct Cursor;

    void link(DomainObserver& o);   // lock held by caller
    void unlink(DomainObserver& o); // lock held by caller

    std::atomic<double> spuValue;
    std::atomic<double> upsValue;
    DomainObserver* head = nullptr;
    DomainObserver* tail = nullptr;
    std::size_t count = 0;
    Cursor* cursors = nullptr; // notifications in progress on this domain
    std::uint64_t epoch = 0;
};

inline Domain& masterDomain()
{
    return Domain::master();
}

class DomainObserver
{
public:
    // Attaches to DomainScope::current(), without notification.
    DomainObserver();
    // Attaches to d, without notification.
    explicit DomainObserver(Domain& d);
    // A copy follows the same domain as its source, without notification.
    DomainObserver(const DomainObserver& other);
    DomainObserver(DomainObserver&& other) noexcept;
    // Assignment follows the source's domain without notification: the
    // assigned state was computed for that domain's rate.
    DomainObserver& operator=(const DomainObserver& other);
    DomainObserver& operator=(DomainObserver&& other) noexcept;
    virtual ~DomainObserver();

    // Moves to d and calls onDomainChange(d.spu() / previous rate); the
    // previous rate counts as 1 when the observer had no domain. Moving to
    // the domain already followed does nothing.
    void domain(Domain& d);
    // The domain followed, or null when it was destroyed.
    Domain* domain() const noexcept { return current; }

    double spu() const noexcept { return spuValue.load(std::memory_order_relaxed); }
    double ups() const noexcept { return upsValue.load(std::memory_order_relaxed); }

    // Called after the domain's rate changed or the observer moved; spu()
    // already reads the new rate.
    virtual void onDomainChange(double /*ratio*/) {}

private:
    friend class Domain;

    void attachTo(Domain* d); // lock held by caller; no notification
    void detach();            // lock held by caller
    void setRate(double spu) noexcept;

    Domain* current = nullptr;
    DomainObserver* prev = nullptr;
    DomainObserver* next = nullptr;
    std::uint64_t seenEpoch = 0;
    std::atomic<double> spuValue{1.0};
    std::atomic<double> upsValue{1.0};
};

} // namespace gam
