#pragma once

#include "gam/Domain.h"

class QMTolmarDomain;

// Base of every DSP core: follows a sample-rate domain (that of the gam::DomainScope it was built in,
// else the master, until its owner hands it another) and offers the common maintenance operations.
//   reset  snaps smoothers to their targets and finishes crossfades
//   clear  zeroes signal memory (filter states, delay buffers)
class QMTolmarListener : public gam::DomainObserver
{
public:
    QMTolmarListener() = default;
    // A copy follows the same domain and names the same host, but the host's
    // list is not told about it.
    QMTolmarListener(const QMTolmarListener& other) = default;
    // Assignment follows the source's domain; the registration with a host
    // stays the object's own, so no host list is left pointing at it.
    QMTolmarListener& operator=(const QMTolmarListener& other);
    ~QMTolmarListener() override;

    void onDomainChange(double ratio) override {}
    // Registers with host (duplicates allowed) and follows the host's domain.
    // A null host does nothing.
    virtual void attachToDomain(QMTolmarDomain* host);
    virtual void reset() {}
    virtual void clear() {}
    // Follows d; a domain already followed gives no notification.
    virtual void setDomain(gam::Domain& d);

    QMTolmarDomain* getHost() const noexcept { return host; }

private:
    friend class QMTolmarDomain;
    QMTolmarDomain* host = nullptr;
};
