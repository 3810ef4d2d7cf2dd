#pragma once

#include <juce_core/juce_core.h>

// The stock maps between a parameter's normalised value x (0..1) and its scaled value, and back from a
// number v in the unit the parameter's text shows. Plain single-precision functions: no state, no
// clamping (the parameter clamps normalised values) and no failure report (a to-map outside its domain
// answers not-a-number, which text entry ignores).

// Linear and pass-through.
float mapPassThrough(float x);
float mapRound(float x);
float mapPercent(float x);
float unmapPercent(float v);
float mapBipolar(float x);
float unmapBipolar(float v);
float unmapBipolarPercent(float v);
float unmapWidthPercent(float v);
float mapTimes4(float x);
float unmapTimes4(float v);
float mapResonance(float x);
float mapFractionFloor(float x);
float mapLinearDb80(float x);
float unmapLinearDb80(float v);
float mapLinearDb24(float x);
float unmapLinearDb24(float v);
float mapLinearDb90(float x);
float unmapLinearDb90(float v);
float mapCurve(float x);
float unmapCurve(float v);
float mapCurveInverted(float x);
float unmapCurveInverted(float v);

// Powers for times (seconds), rates (Hz) and ratios; the "Ms" to-maps take milliseconds.
float mapCubeHalfSecond(float x);
float unmapCubeHalfSecondMs(float v);
float mapCube20(float x);
float unmapCube20(float v);
float mapEnvelopeTime(float x);
float mapCube72(float x);
float unmapCube72(float v);
float mapRatio(float x);
float unmapRatio(float v);
float mapSquareTime2s(float x);
float unmapSquareTime2sMs(float v);
float mapSquareTime500ms(float x);
float unmapSquareTime500msMs(float v);
float mapSquareHalfSecond(float x);
float unmapSquareHalfSecondMs(float v);
float mapSquareTenthSecond(float x);
float unmapSquareTenthSecondMs(float v);
float mapSquare(float x);
float mapBipolarCubeSpeed(float x);
float mapBipolarSpeed(float x);

// Frequencies (Hz).
float mapCutoff(float x);
float unmapCutoff(float v);
float mapBipolarCutoff(float x);

// Levels: linear gain unless the name says dB.
float mapOutputGain(float x);
float unmapOutputGain(float v);
float mapMakeupGain(float x);
float unmapMakeupGain(float v);
float mapHysteresisDb(float x);
float unmapHysteresisDb(float v);
float mapReductionDb(float x);
float unmapReductionDb(float v);
float mapEqGain(float x);
float unmapEqGain(float v);

// Further stock maps.
float mapBipolarCube(float x);
float unmapBipolarCube(float v);
float mapBipolarSignedSquare(float x);
float unmapBipolarSignedSquare(float v);
float mapCubeDb80(float x);
float unmapCubeDb80(float v);
float unmapCube(float v);
float unmapSquare(float v);

/** The text of mapBipolarSignedSquare: s * abs(s) with one decimal, then "x". */
juce::String bipolarSignedSquareText(float x);
