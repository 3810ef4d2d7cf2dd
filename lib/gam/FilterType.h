#pragma once

namespace gam
{

// Biquad responses, numbered as callers store them; any other number filters
// as low-pass (the fixed underlying type makes such numbers valid values).
enum FilterType : int
{
    LOW_PASS = 0,
    HIGH_PASS = 1,
    BAND_PASS_UNIT = 2,  // band-pass, unity gain at the centre: numerator alpha, 0, -alpha
    BAND_PASS_SKIRT = 3, // band-pass, centre gain Q: numerator sin(w)/2, 0, -sin(w)/2
};

} // namespace gam
