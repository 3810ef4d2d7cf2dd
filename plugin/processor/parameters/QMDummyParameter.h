#pragma once

#include "QMParameter.h"

/** "StateChanged": the processor pulses it (1, then 0, each with the host notification) so that the host
    marks its project changed. Not automatable, randomisable or lockable, and kept out of presets. */
class QMDummyParameter : public QMParameter
{
public:
    QMDummyParameter();
};
