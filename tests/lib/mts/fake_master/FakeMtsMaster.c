/* A stand-in tuning master for the client tests: the entry points the client looks up, over tables and
   switches that the tests set through the FakeMaster_ functions (found with dlsym on the same file). */

#include <stdatomic.h>
#include <stdbool.h>
#include <stddef.h>

#define EXPORT __attribute__((visibility("default")))

enum
{
    notes = 128,
    channels = 16
};

static double table[notes];
static double channelTables[channels][notes];
/* The switches are read by the client's threads while a test sets them; the tables are handed out by
   address, as a master's shared memory is. */
static atomic_bool multiChannel[channels];
static atomic_bool filtered[notes];
static atomic_bool filteredOnChannel[channels][notes];
static atomic_bool masterRunning;
static atomic_bool tablesOffered = true;
static atomic_int clients;
static const char* _Atomic scaleName = "Fake master scale";

EXPORT void FakeMaster_Reset(void)
{
    for (int n = 0; n < notes; ++n)
    {
        table[n] = 0.0;
        filtered[n] = false;
        for (int c = 0; c < channels; ++c)
        {
            channelTables[c][n] = 0.0;
            filteredOnChannel[c][n] = false;
        }
    }
    for (int c = 0; c < channels; ++c)
        multiChannel[c] = false;
    masterRunning = false;
    tablesOffered = true;
    scaleName = "Fake master scale";
}

EXPORT void FakeMaster_SetRunning(bool running) { masterRunning = running; }
EXPORT void FakeMaster_OfferTables(bool offered) { tablesOffered = offered; }
EXPORT int FakeMaster_ClientCount(void) { return clients; }
EXPORT void FakeMaster_SetScaleName(const char* name) { scaleName = name; }

/* channel -1: the single table. */
EXPORT void FakeMaster_SetFrequency(int channel, int note, double hz)
{
    if (note < 0 || note >= notes)
        return;
    if (channel < 0)
        table[note] = hz;
    else if (channel < channels)
        channelTables[channel][note] = hz;
}

EXPORT void FakeMaster_SetMultiChannel(int channel, bool on)
{
    if (channel >= 0 && channel < channels)
        multiChannel[channel] = on;
}

/* channel -1: the single-channel filter. */
EXPORT void FakeMaster_SetFiltered(int channel, int note, bool on)
{
    if (note < 0 || note >= notes)
        return;
    if (channel < 0)
        filtered[note] = on;
    else if (channel < channels)
        filteredOnChannel[channel][note] = on;
}

EXPORT void MTS_RegisterClient(void) { ++clients; }
EXPORT void MTS_DeregisterClient(void) { --clients; }
EXPORT bool MTS_HasMaster(void) { return masterRunning; }

EXPORT bool MTS_ShouldFilterNote(int note) { return note >= 0 && note < notes && filtered[note]; }

EXPORT bool MTS_ShouldFilterNoteMultiChannel(int note, int channel)
{
    return note >= 0 && note < notes && channel >= 0 && channel < channels && filteredOnChannel[channel][note];
}

EXPORT const double* MTS_GetTuningTable(void) { return tablesOffered ? table : NULL; }

EXPORT const double* MTS_GetMultiChannelTuningTable(int channel)
{
    return tablesOffered && channel >= 0 && channel < channels ? channelTables[channel] : NULL;
}

EXPORT bool MTS_UseMultiChannelTuning(int channel)
{
    return channel >= 0 && channel < channels && multiChannel[channel];
}

EXPORT const char* MTS_GetScaleName(void) { return scaleName; }
