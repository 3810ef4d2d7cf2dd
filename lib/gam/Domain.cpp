/*
 * Holds a sample rate per domain and pushes changes to the observers linked to it, each of which
 * keeps its own copy of the rate. Observers form an intrusive doubly linked list in joining order.
 * One process-wide lock guards list edits and notifications, except in spuUnlocked(). An observer
 * built without a domain joins the one of the innermost open scope, else the master.
 */
#include "gam/Domain.h"
#include "gam/DomainScope.h"

#include <cmath>
#include <mutex>

namespace gam
{

namespace
{
// Never destroyed, so observers with static storage may outlive main().
std::recursive_mutex& domainLock()
{
    // Recursive because onDomainChange() runs with the lock held and may itself create, move or
    // destroy observers or set a rate.
    static auto* m = new std::recursive_mutex();
    return *m;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// The domain of the innermost scope open on this thread, or null.
thread_local Domain* scopedDomain = nullptr;
} // namespace

DomainScope::DomainScope(Domain& d) noexcept : previous(scopedDomain)
{
    scopedDomain = &d;
}

// Restores what was current when this scope opened, so nested scopes must close in reverse order,
// on the thread that opened them.
void DomainScope::close() noexcept
{
    if (open)
    {
        scopedDomain = previous;
        open = false;
    }
}

Domain& DomainScope::current() noexcept
{
    return scopedDomain != nullptr ? *scopedDomain : Domain::master();
}

// A notification in progress: its next observer, kept valid across unlinks.
struct Domain::Cursor
{
    DomainObserver* next = nullptr;
    Cursor* outer = nullptr;
};

Domain::Domain(double samplesPerUnit) : spuValue(1.0), upsValue(1.0)
{
    if (std::isfinite(samplesPerUnit) && samplesPerUnit > 0.0)
    {
        spuValue.store(samplesPerUnit, std::memory_order_relaxed);
        upsValue.store(1.0 / samplesPerUnit, std::memory_order_relaxed);
    }
}

Domain::~Domain()
{
    Lock l(domainLock());
    // Observers may outlive the domain: they are left without one but keep the last rate they were
    // given.
    for (auto* o = head; o != nullptr;)
    {
        auto* n = o->next;
        o->current = nullptr;
        o->prev = o->next = nullptr;
        o = n;
    }
    head = tail = nullptr;
    count = 0;
    for (auto* c = cursors; c != nullptr; c = c->outer)
        c->next = nullptr;
}

Domain& Domain::master()
{
    static auto* m = new Domain(1.0);
    return *m;
}

void Domain::spu(double samplesPerUnit)
{
    if (!std::isfinite(samplesPerUnit) || samplesPerUnit <= 0.0)
        return;

    Lock l(domainLock());
    changeRate(samplesPerUnit);
}

// False means the lock was not obtained and the rate is unchanged; an unusable rate is ignored and
// returns true, so retrying on false still ends.
bool Domain::trySpu(double samplesPerUnit)
{
    if (!std::isfinite(samplesPerUnit) || samplesPerUnit <= 0.0)
        return true;
    std::unique_lock<std::recursive_mutex> l(domainLock(), std::try_to_lock);
    if (!l.owns_lock())
        return false;
    changeRate(samplesPerUnit);
    return true;
}

// Takes no lock, so the caller must keep other threads off the domain and its observers
// throughout.
void Domain::spuUnlocked(double samplesPerUnit)
{
    if (std::isfinite(samplesPerUnit) && samplesPerUnit > 0.0)
        changeRate(samplesPerUnit);
}

void Domain::changeRate(double samplesPerUnit)
{
    spuValue.store(samplesPerUnit, std::memory_order_relaxed);
    upsValue.store(1.0 / samplesPerUnit, std::memory_order_relaxed);
    // Stamps this change. If a callback during change 5 starts change 6, the inner loop tells
    // everyone and stamps them 6; the outer loop then skips the rest.
    const auto e = ++epoch;

    Cursor c;
    c.next = head;
    c.outer = cursors;
    cursors = &c;
    while (c.next != nullptr)
    {
        auto* o = c.next;
        // Steps on before the callback, since o may unlink or destroy itself there.
        c.next = o->next;
        // Skips observers that joined (or were told) after this change began.
        if (o->seenEpoch >= e)
            continue;
        o->seenEpoch = e;
        const double now = spu(); // a nested change may have moved the rate on
        // Must be read before setRate() overwrites the observer's old rate: 24000 to 48000 gives
        // 2.
        const double ratio = now / o->spu();
        o->setRate(now);
        o->onDomainChange(ratio);
    }
    cursors = c.outer;
}

std::size_t Domain::observerCount() const
{
    Lock l(domainLock());
    return count;
}

bool Domain::hasObserver(const DomainObserver& o) const
{
    Lock l(domainLock());
    for (auto* p = head; p != nullptr; p = p->next)
        if (p == &o)
            return true;
    return false;
}

void Domain::link(DomainObserver& o)
{
    o.current = this;
    o.prev = tail;
    o.next = nullptr;
    if (tail != nullptr)
        tail->next = &o;
    else
        head = &o;
    tail = &o;
    ++count;
    // A newcomer gets the current rate here, so a notification already running passes it over.
    o.seenEpoch = epoch;
    o.setRate(spu());
}

void Domain::unlink(DomainObserver& o)
{
    // Moves each running notification past the leaving observer, nested ones included.
    for (auto* c = cursors; c != nullptr; c = c->outer)
        if (c->next == &o)
            c->next = o.next;

    if (o.prev != nullptr)
        o.prev->next = o.next;
    else
        head = o.next;
    if (o.next != nullptr)
        o.next->prev = o.prev;
    else
        tail = o.prev;
    --count;
    o.prev = o.next = nullptr;
    o.current = nullptr;
}

DomainObserver::DomainObserver()
{
    Lock l(domainLock());
    attachTo(&DomainScope::current());
}

DomainObserver::DomainObserver(Domain& d)
{
    Lock l(domainLock());
    attachTo(&d);
}

DomainObserver::DomainObserver(const DomainObserver& other)
{
    Lock l(domainLock());
    // Matters when the source has no domain: the copy still takes its last rate.
    setRate(other.spu());
    attachTo(other.current);
}

DomainObserver::DomainObserver(DomainObserver&& other) noexcept
{
    Lock l(domainLock());
    setRate(other.spu());
    attachTo(other.current);
}

DomainObserver& DomainObserver::operator=(const DomainObserver& other)
{
    if (this == &other)
        return *this;
    Lock l(domainLock());
    // Within the same domain the observer keeps its place in the list. Otherwise it moves without
    // a call to onDomainChange(), unlike in domain().
    if (current != other.current)
    {
        detach();
        setRate(other.spu());
        attachTo(other.current);
    }
    return *this;
}

DomainObserver& DomainObserver::operator=(DomainObserver&& other) noexcept
{
    return *this = static_cast<const DomainObserver&>(other);
}

DomainObserver::~DomainObserver()
{
    Lock l(domainLock());
    detach();
}

void DomainObserver::domain(Domain& d)
{
    Lock l(domainLock());
    if (current == &d)
        return;
    const double previous = current != nullptr ? spu() : 1.0;
    detach();
    d.link(*this);
    onDomainChange(d.spu() / previous);
}

void DomainObserver::attachTo(Domain* d)
{
    if (d != nullptr)
        d->link(*this);
}

void DomainObserver::detach()
{
    if (current != nullptr)
        current->unlink(*this);
}

void DomainObserver::setRate(double samplesPerUnit) noexcept
{
    spuValue.store(samplesPerUnit, std::memory_order_relaxed);
    upsValue.store(1.0 / samplesPerUnit, std::memory_order_relaxed);
}

} // namespace gam
