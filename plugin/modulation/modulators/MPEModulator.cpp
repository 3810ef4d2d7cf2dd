/*
 * Gives the Meta modulator a second identity: the constructor hands over its own id, names and
 * icon, a white disc with three black dots, while the value calculation and all other behaviour
 * are inherited from MetaModulator unchanged.
 */
#include "modulation/modulators/MPEModulator.h"

namespace
{
// A white disc with three fingers' touch points.
const char* const iconSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44">)"
                            R"(<circle cx="22" cy="22" r="21" fill="#ffffff"/>)"
                            R"(<circle cx="13" cy="25" r="4" fill="#000000"/>)"
                            R"(<circle cx="22" cy="16" r="4" fill="#000000"/>)"
                            R"(<circle cx="31" cy="25" r="4" fill="#000000"/></svg>)";
} // namespace

MPEModulator::MPEModulator(ModulationManager& manager, ModulationComponent* frame)
    : MetaModulator(manager, frame)
{
    setIdentity("mpe", "MPE In", "MPE In", iconSvg);
}
