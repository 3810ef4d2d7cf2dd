/*
 * Keeps the rate domain and a plain list of listener pointers in order of attachment. Listeners
 * enter through attachToDomain() and leave in their destructor; attaching twice gives two entries.
 */
#include "dsp/utilities/QMTolmarDomain.h"

#include "dsp/utilities/QMTolmarListener.h"

#include <algorithm>

QMTolmarDomain::QMTolmarDomain(double samplesPerSecond) : domain(samplesPerSecond)
{
}

QMTolmarDomain::~QMTolmarDomain()
{
    // A listener that has since attached to another host keeps that newer pointer.
    for (auto* l : listeners)
        if (l->host == this)
            l->host = nullptr;
}

void QMTolmarDomain::addListener(QMTolmarListener* listener)
{
    if (listener != nullptr)
        listeners.push_back(listener);
}

void QMTolmarDomain::removeListener(QMTolmarListener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

std::size_t QMTolmarDomain::countOf(const QMTolmarListener* listener) const noexcept
{
    return static_cast<std::size_t>(std::count(listeners.begin(), listeners.end(), listener));
}
