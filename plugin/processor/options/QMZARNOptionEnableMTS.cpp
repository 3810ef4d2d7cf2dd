/*
 * The constructor hands key, title, help text and settings to define().
 */
#include "QMZARNOptionEnableMTS.h"

QMZARNOptionEnableMTS::QMZARNOptionEnableMTS()
{
    define("EnableMTS", "Enable MTS-ESP Tuning",
           "When enabled, ZEZI will appear as a client to the MTS-ESP microtuning tool.", 1.0f, true, false);
}
