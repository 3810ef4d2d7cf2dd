#pragma once

class QMParameter;

// Narrows a parameter's randomisation range and hands it back, for knobs made in one expression.
QMParameter* withRandomRange(QMParameter* parameter, float lowest, float highest);
// A percentage knob's parameter whose name is also its XML key.
QMParameter* percentParameter(const char* name, float defaultValue, float lowest, float highest);
