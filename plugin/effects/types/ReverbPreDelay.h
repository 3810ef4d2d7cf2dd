#pragma once

class QMParameter;

// The pre-delay knob's parameter shared by the reverbs: 0.5 x^3 seconds, typed in milliseconds.
QMParameter* makePreDelayParameter();
