#pragma once

class QMGrainBuffer;

// One grain record of a cloud's fixed pool; it sits in either the active or
// the free list.
struct QMGrain
{
    double position = 0.0; // mono read position, frames
    double speed = 0.0;
    double leftPosition = 0.0;
    double rightPosition = 0.0;
    double leftSpeed = 0.0;
    double rightSpeed = 0.0;
    int age = 0;    // samples played
    int length = 0; // samples to play
    const QMGrainBuffer* buffer = nullptr;
    QMGrain* next = nullptr;
};
