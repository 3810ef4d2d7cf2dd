/*
 * Keeps a slider and its parameter in step without listening to the parameter.
 * sendValueToParameter carries the slider's value out, while refreshFromParameter, called
 * repeatedly, brings the parameter's value back and repaints the modulation when the pin has
 * changed. Right clicks go to the padlock, and wheel turns are worked out here instead of in
 * juce::Slider.
 */
#include "gui/controls/QMSlider.h"

#include "gui/QMLookAndFeel.h"
#include "gui/QMSharedTimer.h"
#include "modulation/PinComponent.h"
#include "processor/parameters/QMParameter.h"

#include <cmath>

QMSlider::QMSlider(const juce::String& name) : juce::Slider(name), QMParamControl(this)
{
    addAndMakeVisible(*lockIndicator);
}

QMSlider::~QMSlider() = default;

void QMSlider::sendValueToParameter()
{
    if (parameter == nullptr)
        return;
    const auto v = static_cast<float>(getValue());
    parameter->setValue(v);
    if (parameter->isAutomatable())
        parameter->sendValueChangedMessageToListeners(v);
}

void QMSlider::refreshFromParameter()
{
    // While the mouse holds the slider, the pin is not asked either, so its change stays pending
    // and is drawn after release.
    if (parameter != nullptr && !isHeldByMouse())
    {
        const double v = parameter->getValue();
        // At 0.5, a parameter at 0.5005 is left alone and one at 0.502 moves the slider. The move
        // is silent, so it is not written back to the parameter.
        if (std::isfinite(v) && std::abs(getValue() - v) > refreshThreshold)
        {
            setValue(v, juce::dontSendNotification);
            QMSharedTimer::noteActivity();
        }

        // The look draws the modulation ring from the pin's sum.
        if (takeCompanionChange(companion))
        {
            repaintModulation();
            QMSharedTimer::noteActivity();
        }
    }
    lockIndicator->refresh();
}

void QMSlider::addCompanion(PinComponent* pin)
{
    companion = pin;
    if (pin == nullptr)
        return;
    // addAndMakeVisible would show a hidden pin, so its earlier visibility is put back afterwards.
    const bool wasVisible = pin->isVisible();
    pin->setVisible(true);
    addAndMakeVisible(pin);
    pin->setVisible(wasVisible);
}

void QMSlider::repaintModulation()
{
    // Only our look is known to keep the ring inside the dial.
    if (!isRotary() || dynamic_cast<QMLookAndFeel*>(&getLookAndFeel()) == nullptr)
    {
        repaint();
        return;
    }
    repaint(QMLookAndFeel::rotaryDialArea(getLookAndFeel().getSliderLayout(*this).sliderBounds)
                .getIntersection(getLocalBounds()));
}

void QMSlider::setDisplayFlag(bool shouldShow)
{
    if (displayFlag != shouldShow)
    {
        displayFlag = shouldShow;
        repaint();
    }
}

void QMSlider::mouseDown(const juce::MouseEvent& e)
{
    // A right click locks or unlocks; it never opens a menu or moves the value.
    if (e.mods.isPopupMenu())
    {
        lockIndicator->toggleLock();
        return;
    }
    juce::Slider::mouseDown(e);
}

void QMSlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isAnyMouseButtonDown() || !isEnabled() || std::abs(wheel.deltaX) > std::abs(wheel.deltaY))
        return;

    const double current = getValue();
    double step = (wheel.isReversed ? -wheelStep : wheelStep) * wheel.deltaY;
    if (e.mods.isCtrlDown())
        step *= fineWheelFactor;
    if (!std::isfinite(step) || !std::isfinite(current))
        return;

    // The step is added in proportion of length, so a skewed range turns evenly. With deltaY 0.2
    // the step is 0.03, or 0.003 with ctrl; at either end the clamp leaves target equal to current
    // and nothing is sent.
    const double proportion = juce::jlimit(0.0, 1.0, valueToProportionOfLength(current) + step);
    const double target = proportionOfLengthToValue(proportion);
    if (target == current)
        return;
    // Even the smallest turn moves a stepped slider by one interval.
    const double size = juce::jmax(getInterval(), std::abs(target - current));
    // On a linear 0 to 1 slider at 0.5 with interval 0.25, a step of 0.03 aims at 0.53, but size
    // becomes 0.25 and the value goes to 0.75.
    const double delta = target < current ? -size : size;
    // No drag notification: a wheel step writes without a gesture.
    setValue(snapValue(current + delta, absoluteDrag), juce::sendNotificationSync);
}

void QMSlider::enablementChanged()
{
    if (companion != nullptr)
    {
        companion->setActive(isEnabled());
        companion->repaint();
    }
    repaint();
    juce::Slider::enablementChanged();
}

void QMSlider::paintOverChildren(juce::Graphics& g)
{
    paintHighlight(g);
}

void QMSlider::resized()
{
    juce::Slider::resized();
    const int size = QMLockIndicator::controlSize;
    lockIndicator->setSize(size, size);
    if (lockIndicator->getParentComponent() != this)
        return;
    // A lockIndicatorX of zero or more is a fixed position; the default of -1 centres the padlock
    // across the width, a little below the middle.
    if (lockIndicatorX >= 0)
    {
        lockIndicator->setTopLeftPosition(lockIndicatorX, lockIndicatorY);
        return;
    }
    const int offset = getWidth() >= narrowWidth ? lockOffsetBelowCentre : narrowLockOffsetBelowCentre;
    lockIndicator->setTopLeftPosition((int)(getWidth() * 0.5 - size * 0.5),
                                      (int)(getHeight() * 0.5 + offset));
}
