/*
 * Sets an effect slider from a normalised number, for the effect tests.
 */
#pragma once

#include "../EffectTestSupport.h"

namespace effects_test
{
inline void set(EffectSlider& s, float x)
{
    s.getParameter()->setValue(x);
}
} // namespace effects_test
