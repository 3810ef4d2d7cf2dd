#include "dsp/filters/QMVantrelBase.h"

void QMVantrelBase::reset()
{
    cutoffSmoother.reset();
    driveSmoother.reset();
    lastCutoff = staleCutoff;
    updateCoefficients();
}

void QMVantrelBase::setDomain(gam::Domain& d)
{
    // Smoothers first, so the reset that our own notification runs sees their new rate.
    driveSmoother.setDomain(d);
    cutoffSmoother.setDomain(d);
    QMTolmarListener::setDomain(d);
}
