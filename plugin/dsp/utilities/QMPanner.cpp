/*
 * Keeps the pan law within 0 to 2 and passes reset and domain changes to the pan smoother.
 */
#include "dsp/utilities/QMPanner.h"

QMPanner::QMPanner() = default;

void QMPanner::reset()
{
    pan.reset();
}

void QMPanner::setDomain(gam::Domain& d)
{
    pan.setDomain(d);
}

void QMPanner::setPanLaw(int law)
{
    if (law < 0 || law > 2)
        return;
    lawIndex = law;
}
