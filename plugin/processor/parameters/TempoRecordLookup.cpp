/*
 * Turns a processor or record that may be null into a usable tempo record.
 */
#include "TempoRecordLookup.h"

#include "QMTempoSync.h"
#include "processor/QMPluginProcessor.h"

QMTempoSync* tempoRecordOrDefault(QMTempoSync* record)
{
    if (record != nullptr)
        return record;
    // Built on first use, which the language makes thread-safe.
    static QMTempoSync standardTempo;
    return &standardTempo;
}

QMTempoSync* findTempoRecord(QMPluginProcessor* processor)
{
    return tempoRecordOrDefault(processor != nullptr ? processor->tempoSync.get() : nullptr);
}
