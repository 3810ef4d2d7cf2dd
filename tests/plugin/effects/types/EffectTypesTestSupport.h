#pragma once

#include "../EffectTestSupport.h"

namespace effects_test
{
// Effects built outside a row, at the test rate.
struct RatedFixture : ::testing::Test
{
    RateScope scope;
};

inline void set(EffectSlider& s, float x)
{
    s.getParameter()->setValue(x);
}
} // namespace effects_test
