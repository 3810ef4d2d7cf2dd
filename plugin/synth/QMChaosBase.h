#pragma once

// A one-dimensional chaos map: a parameter, a state, and the next value of the sequence.
class QMChaosBase
{
public:
    virtual ~QMChaosBase() = default;

    virtual float next() = 0;
    virtual void setParameter(float v) { parameter = v; }

    float parameter = 0.0f;
    float state = 0.0f;
};
