#pragma once

// Loop filter of an echo: s = x + c s. The owner scales the loop gain.

namespace gam
{

template <class Tv = float> class Loop1P
{
public:
    explicit Loop1P(Tv coefficient = Tv(0)) : c(coefficient) {}

    void coef(Tv v) { c = v; }
    Tv coef() const { return c; }

    Tv operator()(Tv x)
    {
        s = x + c * s;
        return s;
    }

    Tv state() const { return s; }
    void zero() { s = Tv(0); }

private:
    Tv c;
    Tv s = Tv(0);
};

} // namespace gam
