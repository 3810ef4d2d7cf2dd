/*
 * Passes reset and the sample-rate domain on to both gain smoothers.
 */
#include "dsp/utilities/QMInputOutputGain.h"

void QMInputOutputGain::reset()
{
    inputGain.reset();
    outputGain.reset();
}

void QMInputOutputGain::setDomain(gam::Domain& d)
{
    inputGain.setDomain(d);
    outputGain.setDomain(d);
}
