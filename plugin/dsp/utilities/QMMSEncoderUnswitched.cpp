/*
 * Returns the width-processed frame directly, so processing never steps the inherited bypass.
 */
#include "dsp/utilities/QMMSEncoderUnswitched.h"

StereoFrame QMMSEncoderUnswitched::processStereo(StereoFrame in)
{
    return applyWidth(in);
}
