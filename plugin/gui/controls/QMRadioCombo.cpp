/*
 * Lays out a choice parameter's items as a grid of radio segments and keeps the lit segment, the
 * parameter and the padlock in step. The constructor builds the grid column by column, and from
 * then on a segment's index in buttons is the value of its choice. A click goes through
 * buttonClicked into the parameter. In the other direction, the constructor, resetToDefault and
 * readState finish with showChoice, which lights a segment without causing a click.
 */
#include "gui/controls/QMRadioCombo.h"

#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMComboBox.h"
#include "gui/controls/QMRadioComboParts.h"
#include "modulation/ModulationManager.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <optional>

namespace
{
// Three segments in one 80-pixel column start at 0, 26 and 52, so a padlock at half height would
// cover the middle one; at a third its top is at 21, across the first gap.
constexpr float lockCentreForThreeInOneColumn = 0.33333f;
constexpr float lockCentre = 0.5f;

// A whole number written as text (an optional minus and digits only); nullopt for anything else.
std::optional<juce::int64> parseWholeNumber(const juce::String& text)
{
    const auto t = text.trim();
    const auto digits = t.startsWithChar('-') ? t.substring(1) : t;
    // Eighteen digits always fit in 64 bits. The digit check turns down "2x" and "1.5", which
    // getLargeIntValue would read as 2 and 1.
    if (digits.isEmpty() || digits.length() > 18 || !digits.containsOnly("0123456789"))
        return std::nullopt;
    return t.getLargeIntValue();
}
} // namespace

QMRadioCombo::QMRadioCombo(const juce::String& name, QMParameterComboBox* ownedParameter, int width,
                           ModulationManager* rowManager, int columnCount, bool drawableButtons)
    : juce::Component(name), parameter(ownedParameter), lookAndFeel(QMRadioComboParts::makeLookAndFeel()),
      lockIndicator(std::make_unique<QMLockIndicator>()), manager(rowManager)
{
    lockIndicator->parameter = parameter.get();
    lockIndicator->refresh();
    if (manager != nullptr)
        lookAndFeel->colourScheme = &manager->getProcessor().colourScheme;

    setSize(width, height);

    const int n = parameter != nullptr ? parameter->items.size() : 0;
    // At least one column and no more than there are items, so per is at least 1 and the divisions
    // below are defined.
    columns = juce::jlimit(1, juce::jmax(1, n), columnCount);
    if (n > 0)
    {
        // Columns fill from top to bottom with one pixel between segments. Six items in two
        // columns at width 101 give per 3, bw 49 and bh 25, so item 4 lands in column 1, row 1, at
        // (50, 26); the outer corners are items 0, 2, 3 and 5.
        const int per = n / columns;
        const int bw = (width - columns) / columns;
        const int bh = (height - per) / per;
        for (int i = 0; i < n; ++i)
        {
            auto* button = buttons.add(QMRadioComboParts::makeSegment(parameter->items[i], drawableButtons));
            button->setSize(bw, bh);
            button->setTopLeftPosition((i / per) * (bw + 1), (i % per) * (bh + 1));
            addAndMakeVisible(button);
            button->setRadioGroupId(radioGroup);
            button->addListener(this);
            button->setLookAndFeel(lookAndFeel.get());
            button->setClickingTogglesState(true);
            // Right clicks on a segment reach mouseDown to toggle the lock.
            button->addMouseListener(this, false);
        }
        buttons[0]->getProperties().set("topLeftRounding", cornerRounding);
        buttons[per - 1]->getProperties().set("bottomLeftRounding", cornerRounding);
        buttons[n - per]->getProperties().set("topRightRounding", cornerRounding);
        buttons[n - 1]->getProperties().set("bottomRightRounding", cornerRounding);
        showChoice(QMComboBox::itemIndexFor(parameter->getScaledValue()));
    }

    addAndMakeVisible(*lockIndicator);
    // setSize already ran resized, but before columns and buttons were set, so the padlock is
    // placed again here.
    resized();
}

QMRadioCombo::~QMRadioCombo()
{
    // buttons is declared before lookAndFeel and would otherwise be destroyed after it, so the
    // segments are detached and deleted while their look still exists.
    for (auto* button : buttons)
    {
        button->removeMouseListener(this);
        button->removeListener(this);
        button->setLookAndFeel(nullptr);
    }
    buttons.clear();
}

void QMRadioCombo::showChoice(int index)
{
    // An index outside the array gives a null button, so an unknown choice leaves the lit segment
    // as it is.
    if (auto* button = buttons[index])
        button->setToggleState(true, juce::dontSendNotification);
}

void QMRadioCombo::setTooltip(const juce::String& text)
{
    for (auto* button : buttons)
        button->setTooltip(text);
}

void QMRadioCombo::resetToDefault()
{
    if (parameter == nullptr)
        return;
    const float d = parameter->getDefaultValue();
    parameter->setValue(d);
    if (parameter->isAutomatable())
        parameter->sendValueChangedMessageToListeners(d);
    showChoice(QMComboBox::itemIndexFor(parameter->getScaledValue()));
}

void QMRadioCombo::readState(const juce::XmlElement& combos)
{
    if (parameter == nullptr)
        return;
    const auto* element = combos.getChildByAttribute("name", parameter->xmlKey);
    if (element == nullptr)
        return;

    // A value that is missing, malformed or out of range keeps the current choice, but the lock is
    // still read.
    if (const auto v = parseWholeNumber(element->getStringAttribute("value"));
        v && *v >= 0 && *v < buttons.size())
    {
        // Both values, so a later randomise or modulated read starts from the loaded choice.
        parameter->setScaledValue(static_cast<float>(*v), true);
        showChoice(static_cast<int>(*v));
    }
    parameter->lockedInState = element->getBoolAttribute("locked", false);
    lockIndicator->refresh();
}

void QMRadioCombo::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        lockIndicator->toggleLock();
}

void QMRadioCombo::resized()
{
    if (lockIndicator == nullptr)
        return;
    const float f = columns == 1 && buttons.size() == 3 ? lockCentreForThreeInOneColumn : lockCentre;
    lockIndicator->setBounds((int)((float)getWidth() * 0.5f - 5.0f), (int)((float)getHeight() * f - 5.0f),
                             QMLockIndicator::controlSize, QMLockIndicator::controlSize);
}

void QMRadioCombo::buttonClicked(juce::Button* button)
{
    const int i = buttons.indexOf(button);
    if (i < 0 || parameter == nullptr)
        return;
    parameter->setScaledValue(static_cast<float>(i), true);
    if (manager != nullptr)
        manager->getProcessor().pulseStateChangedParameter();
}
