#pragma once

// Hands a domain to every observer built inside a scope.
//
// While a DomainScope is open on a thread, observers built there without a
// domain attach to its domain instead of the master domain, without
// notification. An owner opens one over its construction, so that every core
// it builds, members of members included, follows the owner's domain and none
// is left on the process-wide master. Scopes nest: the innermost open one wins,
// and they close in the reverse order of opening.

#include "gam/Domain.h"

namespace gam
{

class DomainScope
{
public:
    explicit DomainScope(Domain& d) noexcept;
    ~DomainScope() { close(); }

    DomainScope(const DomainScope&) = delete;
    DomainScope& operator=(const DomainScope&) = delete;

    // Ends the scope before its destruction; closing twice does nothing.
    void close() noexcept;

    // The domain an observer built now on this thread attaches to.
    static Domain& current() noexcept;

private:
    Domain* previous;
    bool open = true;
};

} // namespace gam
