#pragma once

class Effect;
class ModulationManager;

// The cables that end at an effect's controls, when the effect is replaced or removed.
namespace EffectConnections
{
// Cables at the old effect's sliders and buttons move to the new effect's control of the same XML key; a
// cable whose key the new effect lacks is deleted.
void move(ModulationManager& manager, const Effect& oldEffect, const Effect& newEffect);
// Deletes every cable, and every source entry, that ends at one of the effect's pins.
void removeAll(ModulationManager& manager, const Effect& effect);
} // namespace EffectConnections
