#pragma once

class QMPitchShiftParam;
class QMQuantizedPitchParam;

// The left and right shift parameters of the pitch effects: one scale for both, and a link that makes
// the right follow the left.
namespace LinkedShift
{
// Audio thread: selects the scale on both; true when either changed (their value texts are stale).
bool applyScale(QMQuantizedPitchParam& left, QMQuantizedPitchParam& right, int scaleIndex);
// Audio thread: the right channel's pitch ratio. Linked, the right parameter takes the left knob by a
// plain store (no listener, owner hook or host notification) and the ratio is the left one.
float rightRatio(QMPitchShiftParam& left, QMPitchShiftParam& right, bool linked);
} // namespace LinkedShift
