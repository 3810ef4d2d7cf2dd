/*
 * Ties a toggle button to a parameter in both directions and places its lock indicator and pin.
 * refreshFromParameter pulls the modulated value into the toggle silently, while
 * sendValueToParameter pushes the toggle state out. Popup clicks go to the lock in mouseDown, and
 * internalClickCallback drops ignored clicks before they can toggle anything.
 */
#include "gui/controls/QMButton.h"

#include "gui/QMSharedTimer.h"
#include "modulation/PinComponent.h"
#include "processor/parameters/QMParameter.h"

namespace
{
// Share of the pin that stays over the button's edge, and the relative x beyond which it sits on the right.
constexpr double pinInsideShare = 0.6;
constexpr double pinOutsideShare = 0.4;
constexpr float pinRightSideFrom = 0.5f;
} // namespace

QMButton::QMButton(const juce::String& name) : juce::ToggleButton(name), QMParamControl(this)
{
    addAndMakeVisible(*lockIndicator);
}

QMButton::~QMButton() = default;

void QMButton::sendValueToParameter()
{
    sendValueInGesture(getToggleState() ? 1.0f : 0.0f);
}

void QMButton::refreshFromParameter()
{
    if (parameter != nullptr)
    {
        const bool state = parameter->getModulatedValue(false) != 0.0f;
        const bool ringMoved = takeCompanionChange(companion);
        if (ringMoved)
            repaint();
        // Has to come before setToggleState, after which the old and new state would no longer
        // differ.
        if (ringMoved || state != getToggleState())
            QMSharedTimer::noteActivity();
        // Sends no notification, so that a refresh is not taken for a user's change by the
        // button's listeners.
        setToggleState(state, juce::dontSendNotification);
    }
    lockIndicator->refresh();
}

void QMButton::addCompanion(PinComponent* pin, bool keepOnly)
{
    companion = pin;
    if (pin == nullptr || keepOnly)
        return;
    // addAndMakeVisible shows the pin whatever its state was, so the state is saved here and put
    // back afterwards.
    const bool wasVisible = pin->isVisible();
    pin->setVisible(true);
    addAndMakeVisible(pin);
    pin->setVisible(wasVisible);
}

void QMButton::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        lockIndicator->toggleLock();
        return;
    }
    juce::ToggleButton::mouseDown(e);
}

void QMButton::paintOverChildren(juce::Graphics& g)
{
    paintHighlight(g);
}

void QMButton::resized()
{
    placeCompanion(*this, companion);
    const int size = QMLockIndicator::controlSize;
    lockIndicator->setBounds((int)(getWidth() * 0.5 - size * 0.5), (int)(getHeight() * 0.5 - size * 0.5),
                             size, size);
}

void QMButton::placeCompanion(const juce::Component& button, PinComponent* pin)
{
    if (pin == nullptr)
        return;
    const int w = button.getWidth(), h = button.getHeight();
    const int pw = pin->getWidth(), ph = pin->getHeight();
    // For a button 40 wide and a pin 10 wide, x is 34 on the right and -4 on the left: 6 pixels of
    // the pin overlap the button either way.
    const int x = pin->getRelativeX() > pinRightSideFrom ? (int)(w - pinInsideShare * pw)
                                                         : (int)(-pinOutsideShare * pw);
    pin->setTopLeftPosition(x, (int)(h - pinInsideShare * ph));
}

bool QMButton::isIgnoredClick(const juce::ModifierKeys& modifiers)
{
    return modifiers.isRightButtonDown() || (modifiers.isCtrlDown() && modifiers.isAltDown());
}

void QMButton::internalClickCallback(const juce::ModifierKeys& modifiers)
{
    if (isIgnoredClick(modifiers))
        return;
    juce::ToggleButton::internalClickCallback(modifiers);
}
