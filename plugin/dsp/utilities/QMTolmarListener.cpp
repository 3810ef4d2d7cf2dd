/*
 * Ties a core to a host: attaching records the host, joins its list and follows its domain, and
 * destruction leaves that list.
 */
#include "dsp/utilities/QMTolmarListener.h"

#include "dsp/utilities/QMTolmarDomain.h"

QMTolmarListener& QMTolmarListener::operator=(const QMTolmarListener& other)
{
    gam::DomainObserver::operator=(other);
    return *this;
}

QMTolmarListener::~QMTolmarListener()
{
    if (host != nullptr)
        host->removeListener(this);
}

void QMTolmarListener::attachToDomain(QMTolmarDomain* newHost)
{
    if (newHost == nullptr)
        return;
    host = newHost;
    newHost->addListener(this);
    // The call is virtual, so a derived core can hand the domain on to its parts.
    setDomain(newHost->getDomain());
}

void QMTolmarListener::setDomain(gam::Domain& d)
{
    domain(d);
}
