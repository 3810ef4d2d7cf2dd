#pragma once

// Attack-decay-sustain-release envelope: 0 -> amp -> sustain x amp, held
// until release(), -> 0. Defaults (open): attack 0.01 s, decay 0.1 s,
// sustain 0.7, release 1 s, peak 1, straight segments, hold at the sustain.

#include "gam/Env.h"

namespace gam
{

template <class Tv = float, class Td = DomainObserver> class ADSR : public Env<3, Tv, Td>
{
public:
    explicit ADSR(double attackSeconds = 0.01, double decaySeconds = 0.1, Tv sustainLevel = Tv(0.7),
                  double releaseSeconds = 1.0, Tv amplitude = Tv(1), double curvature = 0.0)
        : sus(sustainLevel), peak(amplitude)
    {
        attack(attackSeconds);
        decay(decaySeconds);
        release(releaseSeconds);
        updateLevels();
        this->curve(curvature);
        this->sustainPoint(2);
        this->reset();
    }

    void attack(double seconds) { this->length(0, seconds); }
    double attack() const { return this->length(0); }
    void decay(double seconds) { this->length(1, seconds); }
    double decay() const { return this->length(1); }
    void release(double seconds) { this->length(2, seconds); }
    // release() with no argument starts the release; this reads its length.
    double releaseTime() const { return this->length(2); }
    using Env<3, Tv, Td>::release;

    // Sustain as a fraction of the peak.
    void sustain(Tv level)
    {
        sus = level;
        updateLevels();
    }
    Tv sustain() const { return sus; }
    void amp(Tv a)
    {
        peak = a;
        updateLevels();
    }
    Tv amp() const { return peak; }

    void attackCurve(double c) { this->curve(0, c); }
    void decayCurve(double c) { this->curve(1, c); }
    void releaseCurve(double c) { this->curve(2, c); }

private:
    void updateLevels()
    {
        this->level(0, Tv(0));
        this->level(1, peak);
        this->level(2, sus * peak);
        this->level(3, Tv(0));
    }

    Tv sus, peak;
};

} // namespace gam
