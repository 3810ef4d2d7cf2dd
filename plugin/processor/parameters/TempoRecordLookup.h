#pragma once

class QMPluginProcessor;
class QMTempoSync;

/** The tempo record a tempo-following parameter reads: the processor's own, or, for a parameter made
    without one, a shared record that stays at 120 BPM. Never null. */
QMTempoSync* findTempoRecord(QMPluginProcessor* processor);
QMTempoSync* tempoRecordOrDefault(QMTempoSync* record);
