#pragma once

#include "synth/QMBuzzBase.h"
#include "synth/QMGamSaw.h"
#include "synth/QMGamSquare.h"

#include "gam/DWO.h"
#include "gam/Phase32.h"
#include "gam/Sine.h"

#include <type_traits>

// The generator shapes the simple and swarm kinds are built from, behind one set of overloads: a kind
// templated on its generator type calls no virtual function per sample. Phases are given in cycles.
namespace oscgen
{

inline void setFrequency(gam::Sine<>& g, float hz)
{
    g.freq(hz);
}

inline void setFrequency(gam::DWO<>& g, float hz)
{
    g.freq(hz);
}

// Also refits the harmonics up to the Nyquist frequency.
inline void setFrequency(QMBuzzBase& g, float hz)
{
    g.setFrequency(hz);
}

// The sine's phase counts half-cycles (radius 1).
inline void setPhase(gam::Sine<>& g, float cycles)
{
    g.phase(2.0f * cycles);
}

inline void setPhase(gam::DWO<>& g, float cycles)
{
    g.phaseI(gam::round32(static_cast<double>(cycles) * 4294967296.0));
}

inline void setPhase(QMBuzzBase& g, float cycles)
{
    g.phase(2.0f * gam::kPi * cycles);
}

// Every generator is built at this frequency.
inline constexpr float builtFrequency = 440.0f;

// Back to the frequency it was built at, and the band-limited ones' integrator at 0: a generator that is
// not retuned (an unheard SUB) must go on as a new one would.
template <class Generator> void clear(Generator& g)
{
    setFrequency(g, builtFrequency);
    if constexpr (std::is_base_of_v<QMBuzzBase, Generator>)
        g.integrator = 0.0f;
}

inline float tick(gam::Sine<>& g)
{
    return g();
}

inline float tick(gam::DWO<>& g)
{
    return g.tri();
}

inline float tick(QMGamSaw& g)
{
    return g.tick();
}

inline float tick(QMGamSquare& g)
{
    return g.tick();
}

} // namespace oscgen
