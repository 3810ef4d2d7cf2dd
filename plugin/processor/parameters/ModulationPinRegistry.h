#pragma once

#include <memory>

class ModulationPinBase;

/** What a parameter needs of the modulation row to get a pin: the row makes a main pin (which adds itself
    to the row's pin list and makes its voice sub-pins) and takes a pin out of that list again. */
class ModulationPinRegistry
{
public:
    virtual ~ModulationPinRegistry() = default;

    /** Makes a new main pin, registered at the end of the row's pin list. */
    virtual std::unique_ptr<ModulationPinBase> createMainPin() = 0;

    /** Removes a pin from the row's pin list; the pin itself is not deleted. */
    virtual void removePin(ModulationPinBase* pin) = 0;
};
