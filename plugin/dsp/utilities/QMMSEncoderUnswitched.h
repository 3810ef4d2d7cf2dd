#pragma once

#include "dsp/utilities/QMMSEncoder.h"

// The mid/side width stage without the crossfade to the mid/side pair.
class QMMSEncoderUnswitched : public QMMSEncoder
{
public:
    StereoFrame processStereo(StereoFrame in) override;
};
