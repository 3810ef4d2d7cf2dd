#pragma once

// Attack-decay envelope: 0 -> amp over the attack, amp -> 0 over the decay.
// Defaults (open): attack 0.01 s, decay 0.1 s, peak 1, straight segments.

#include "gam/Env.h"

namespace gam
{

template <class Tv = float, class Td = DomainObserver> class AD : public Env<2, Tv, Td>
{
public:
    explicit AD(double attackSeconds = 0.01, double decaySeconds = 0.1, Tv amplitude = Tv(1),
                double attackCurve = 0.0, double decayCurve = 0.0)
    {
        attack(attackSeconds);
        decay(decaySeconds);
        amp(amplitude);
        this->curve(0, attackCurve);
        this->curve(1, decayCurve);
        this->reset();
    }

    void attack(double seconds) { this->length(0, seconds); }
    double attack() const { return this->length(0); }
    void decay(double seconds) { this->length(1, seconds); }
    double decay() const { return this->length(1); }
    void amp(Tv a) { this->level(1, a); }
    Tv amp() const { return this->level(1); }
};

} // namespace gam
