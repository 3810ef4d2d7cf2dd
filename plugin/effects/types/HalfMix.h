#pragma once

class Effect;

// Starts an effect's MIX at 50 % wet: value and default, the knob without notification, 0.5 on
// double-click (alt-click) and the mixer's smoother already there.
void startMixAtHalf(Effect& effect);
