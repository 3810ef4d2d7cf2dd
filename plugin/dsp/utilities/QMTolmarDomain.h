#pragma once

#include "gam/Domain.h"

#include <cstddef>
#include <vector>

class QMTolmarListener;

// A sample-rate domain that also keeps the listeners registered with it
// through QMTolmarListener::attachToDomain. The list does not own them.
class QMTolmarDomain
{
public:
    explicit QMTolmarDomain(double samplesPerSecond = 44100.0);
    // Listeners still registered forget this host, so their destruction
    // later never touches a dead list.
    ~QMTolmarDomain();

    QMTolmarDomain(const QMTolmarDomain&) = delete;
    QMTolmarDomain& operator=(const QMTolmarDomain&) = delete;

    gam::Domain& getDomain() noexcept { return domain; }
    const gam::Domain& getDomain() const noexcept { return domain; }

    void addListener(QMTolmarListener* listener);
    // Removes every occurrence, keeping the order of the rest.
    void removeListener(QMTolmarListener* listener);
    const std::vector<QMTolmarListener*>& getListeners() const noexcept { return listeners; }
    std::size_t countOf(const QMTolmarListener* listener) const noexcept;

private:
    gam::Domain domain;
    std::vector<QMTolmarListener*> listeners;
};
