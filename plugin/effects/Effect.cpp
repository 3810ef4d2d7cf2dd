#include "effects/Effect.h"

#include "modulation/ModulationButton.h"
#include "modulation/ModulationComboBox.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"

#include <algorithm>

void Effect::addSlider(ModulationSlider* slider)
{
    if (slider == nullptr)
        return;
    sliders.push_back(slider);
    layoutList.push_back(slider);
    if (auto* pin = slider->getPin())
        pin->setHideMarker(true);
    moveMixSliderToEnd();
}

void Effect::addButton(ModulationButton* button)
{
    if (button == nullptr)
        return;
    buttons.push_back(button);
    layoutList.push_back(button);
    if (auto* pin = dynamic_cast<PinComponent*>(button->getParameter()->getModulationPin()))
        pin->setHideMarker(true);
    moveMixSliderToEnd();
}

void Effect::addComboBox(ModulationComboBox* comboBox)
{
    if (comboBox == nullptr)
        return;
    comboBoxes.push_back(comboBox);
    headerItems.push_back(comboBox);
}

void Effect::moveMixSliderToEnd()
{
    if (mixSlider == nullptr)
        return;
    juce::Component* mix = mixSlider;
    const auto it = std::find(layoutList.begin(), layoutList.end(), mix);
    if (it != layoutList.end())
        std::rotate(it, it + 1, layoutList.end());
}
