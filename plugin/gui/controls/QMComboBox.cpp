/*
 * Keeps a drop-down list and a choice parameter in step. Picking from the list changes the
 * selection and marks it as pending in handlePopupResult; the next refreshFromParameter writes it
 * out through sendValueToParameter. Without a pending change, the refresh moves the selection to
 * the parameter's value instead. While the list is open the refresh exchanges nothing and only
 * updates the lock indicator.
 */
#include "gui/controls/QMComboBox.h"

#include "gui/QMSharedTimer.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

// Truncates a parameter value to an item index: 2.9 gives 2, -0.5 gives 0, and a non-finite value
// or one of -1 or less gives -1 for no selection. The cap at 1000000 keeps the cast within int's
// range, outside which it is undefined.
int QMComboBox::itemIndexFor(float scaled)
{
    if (!std::isfinite(scaled) || scaled <= -1.0f)
        return -1;
    return scaled >= 1.0e6f ? 1000000 : static_cast<int>(scaled);
}

QMComboBox::QMComboBox(const juce::String& name) : juce::ComboBox(name), QMParamControl(this)
{
    setEditableText(false);
    setMouseClickGrabsKeyboardFocus(false);
    addAndMakeVisible(*lockIndicator);
}

QMComboBox::~QMComboBox()
{
    hidePopup();
    removeChildComponent(lockIndicator.get());
}

void QMComboBox::setParameter(QMParameter* newParameter)
{
    QMParamControl::setParameter(newParameter);
    choiceParameter = dynamic_cast<QMParameterComboBox*>(newParameter);
    refreshItems();
}

void QMComboBox::refreshItems()
{
    // A rebuild is no user's choice: a posted change would later write the then stale selection back.
    clear(juce::dontSendNotification);
    if (choiceParameter != nullptr)
    {
        const auto& texts = choiceParameter->items;
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].isNotEmpty())
                addItem(texts[i], i + 1);
    }
    if (parameter != nullptr)
        setSelectedItemIndex(itemIndexFor(parameter->getScaledValue()), juce::dontSendNotification);
    lastItemIndex = getNumItems() - 1;
}

void QMComboBox::sendValueToParameter()
{
    selectedIndex = getSelectedItemIndex();
    if (parameter == nullptr || lastItemIndex < 0 || selectedIndex < 0)
        return;

    // Maps the index onto 0 to 1: with five items, index 2 gives 2 / 4 = 0.5. A single item would
    // divide 0 by 0, so it gives 0.
    const float v = lastItemIndex == 0 ? 0.0f : static_cast<float>(selectedIndex) / (float)lastItemIndex;
    sendValueInGesture(v, getWrapperName() == "AAX");
}

void QMComboBox::refreshFromParameter()
{
    if (isPopupActive() || listShown)
    {
        lockIndicator->refresh();
        return;
    }
    // Checked before following the parameter, whose old value would otherwise overwrite the choice
    // just made.
    if (pendingUserChange)
    {
        sendValueToParameter();
        pendingUserChange = false;
        lockIndicator->refresh();
        return;
    }
    if (parameter != nullptr)
    {
        const int p = itemIndexFor(parameter->getScaledValue());
        if (getSelectedItemIndex() != p)
        {
            setSelectedItemIndex(p, juce::dontSendNotification);
            selectedIndex = getSelectedItemIndex();
            QMSharedTimer::noteActivity();
        }
    }
    lockIndicator->refresh();
}

juce::PopupMenu QMComboBox::buildPopupMenu()
{
    // Works on a copy, so the ticks set below leave the box's own menu alone.
    auto menu = *getRootMenu();
    bool hasChoice = false;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        hasChoice = hasChoice || !it.getItem().isSeparator;

    // A list without choices becomes one blank row that is disabled and cannot be picked.
    if (!hasChoice)
    {
        juce::PopupMenu placeholder;
        placeholder.addItem(1, {}, false, false);
        return placeholder;
    }

    const int selectedId = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        auto& item = it.getItem();
        // With nothing selected selectedId is 0, which would otherwise tick entries that carry no
        // id of their own.
        if (item.itemID != 0)
            item.isTicked = item.itemID == selectedId;
    }
    return menu;
}

juce::PopupMenu::Options QMComboBox::getPopupOptions()
{
    return juce::PopupMenu::Options()
        .withTargetComponent(this)
        .withItemThatMustBeVisible(getSelectedId())
        .withMinimumWidth(getWidth())
        .withMaximumNumColumns(1)
        .withStandardItemHeight(getPopupItemHeight());
}

void QMComboBox::showPopup()
{
    auto menu = buildPopupMenu();
    menu.setLookAndFeel(&getLookAndFeel());
    listShown = true;
    // The call returns at once and the result comes later, by which time the box may be gone; the
    // SafePointer is then null.
    menu.showMenuAsync(getPopupOptions(),
                       [safeThis = juce::Component::SafePointer<QMComboBox>(this)](int result)
                       {
                           if (safeThis != nullptr)
                               safeThis->handlePopupResult(result);
                       });
}

void QMComboBox::handlePopupResult(int resultId)
{
    listShown = false;
    hidePopup();
    // A result of 0 means the list was closed without a pick. A new selection takes effect at once
    // and only its notification waits, so the index read next is current.
    if (resultId != 0)
        setSelectedId(resultId, juce::sendNotificationAsync);
    selectedIndex = getSelectedItemIndex();
    pendingUserChange = true;
}

int QMComboBox::getPopupItemHeight()
{
    return getHeight();
}

void QMComboBox::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        lockIndicator->toggleLock();
        return;
    }
    juce::ComboBox::mouseDown(e);
}

void QMComboBox::setOwnTextColour(juce::Colour colour)
{
    // Remembered so that lookAndFeelChanged can apply it again under a new look.
    ownTextColour = colour;
    setColour(juce::ComboBox::textColourId, colour);
}

void QMComboBox::lookAndFeelChanged()
{
    auto& look = getLookAndFeel();
    // The base class rebuilds its text label from the box's colours, so the colour must be settled
    // first: the box's own, else the look's, else black.
    setColour(juce::ComboBox::textColourId, ownTextColour.has_value() ? *ownTextColour
                                            : look.isColourSpecified(juce::ComboBox::textColourId)
                                                ? look.findColour(juce::ComboBox::textColourId)
                                                : juce::Colours::black);
    juce::ComboBox::lookAndFeelChanged();
}

void QMComboBox::paintOverChildren(juce::Graphics& g)
{
    paintHighlight(g);
}

void QMComboBox::resized()
{
    juce::ComboBox::resized();
    lockIndicator->setSize(QMLockIndicator::controlSize, QMLockIndicator::controlSize);
    centreLockIndicator();
}

juce::String QMComboBox::getWrapperName() const
{
    return getHostWrapperName();
}
