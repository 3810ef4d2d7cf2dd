/*
 * Plays the host and the editor around a control, so tests can check that control and parameter
 * stay in step. Binding copies the parameter's value into the control silently; afterwards drags,
 * value changes and clicks flow to the parameter, and a listener logs what it announces.
 * Refreshing runs the other way, under a flag that stops slider changes from being written back.
 * Mouse helpers call a component's handlers directly and need no window.
 */
#pragma once

#include "gui/controls/QMButton.h"
#include "gui/controls/QMLabeledSlider.h"
#include "gui/controls/QMSVGButton.h"
#include "gui/controls/QMSlider.h"
#include "modulation/ModulationManager.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/QMParameterBoolean.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "support/MouseEvents.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace controls_test
{
// What the host hears from a parameter: "begin", "value", "end", consecutive values folded into one.
struct RecordingListener : juce::AudioProcessorParameter::Listener
{
    // Registers for its whole lifetime and unregisters in the destructor, so the parameter must
    // outlive it.
    explicit RecordingListener(QMParameter& p) : parameter(p) { parameter.addListener(this); }
    ~RecordingListener() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float v) override
    {
        lastValue = v;
        // Only neighbouring values are folded: a drag with fifty changes reads "begin value end",
        // while a value after the end is logged again. The latest value is kept even when its
        // event is folded.
        if (events.empty() || events.back() != "value")
            events.push_back("value");
    }
    void parameterGestureChanged(int, bool starting) override
    {
        events.push_back(starting ? "begin" : "end");
    }

    std::string joined() const
    {
        std::string s;
        for (const auto& e : events)
            s += (s.empty() ? "" : " ") + e;
        return s;
    }

    QMParameter& parameter;
    std::vector<std::string> events;
    // Lies outside the normalised range of 0 to 1, so it shows that no value has been heard yet.
    float lastValue = -1.0f;
};

// The editor's half of the binding: binds controls to parameters, turns slider drags into gestures for
// automatable parameters, forwards value changes and clicks, and polls the controls.
class EditorHarness : public juce::Slider::Listener, public juce::Button::Listener
{
public:
    void bindSlider(QMSlider& slider, QMParameter& p, int index = -1, double interval = 0.0)
    {
        slider.parameterIndex = index;
        slider.setParameter(&p);
        // A labelled slider has a label with a parameter of its own to set; the cast finds it, and
        // plain sliders skip this step.
        if (auto* labelled = dynamic_cast<QMLabeledSlider*>(&slider))
            labelled->label.setParameter(&p);
        // The range comes before the value because a JUCE slider clamps its value to the current
        // range. The listener is added last and the value set without notification, so binding
        // writes nothing to the parameter. An interval of 0 means continuous.
        slider.setRange(0.0, 1.0, interval);
        slider.setDoubleClickReturnValue(true, p.getDefaultValue(), juce::ModifierKeys::altModifier);
        slider.setValue(p.getValue(), juce::dontSendNotification);
        slider.setMouseClickGrabsKeyboardFocus(false);
        slider.addListener(this);
        sliders.push_back(&slider);
    }

    void bindButton(QMButton& button, QMParameter& p, int index = -1)
    {
        button.parameterIndex = index;
        button.setParameter(&p);
        button.setToggleState(p.getValue() != 0.0f, juce::dontSendNotification);
        button.addListener(this);
        buttons.push_back(&button);
    }

    // The image button's owner writes it the way the bound buttons write.
    void bindOwnedButton(QMSVGButton& button, QMParameter& p)
    {
        // The button's state is not read from the parameter here, and refreshAll leaves it alone;
        // only clicks pass through the harness.
        button.setParameter(&p);
        button.addListener(this);
        ownedButtons.push_back(&button);
    }

    void refreshAll()
    {
        // A refresh can change a slider and so trigger sliderValueChanged, which checks this flag
        // and does not send the value back to the parameter it came from.
        updating = true;
        for (auto* s : sliders)
            s->refreshFromParameter();
        for (auto* b : buttons)
            b->refreshFromParameter();
        updating = false;
    }

    void sliderValueChanged(juce::Slider* s) override
    {
        if (auto* q = dynamic_cast<QMSlider*>(s); q != nullptr && !updating)
            q->sendValueToParameter();
    }
    void sliderDragStarted(juce::Slider* s) override
    {
        // Start and end apply the same test, so each gesture that is begun is also ended. A
        // parameter that cannot be automated gets its values without a gesture.
        if (auto* p = parameterOf(s); p != nullptr && p->isAutomatable())
            p->beginChangeGesture();
    }
    void sliderDragEnded(juce::Slider* s) override
    {
        if (auto* p = parameterOf(s); p != nullptr && p->isAutomatable())
            p->endChangeGesture();
    }
    void buttonClicked(juce::Button* b) override
    {
        // A bound button sends its own value, while the image button is given 1 or 0 from its
        // toggle state and wraps it in a gesture.
        if (auto* q = dynamic_cast<QMButton*>(b))
            q->sendValueToParameter();
        else if (auto* svg = dynamic_cast<QMSVGButton*>(b))
            svg->sendValueInGesture(svg->getToggleState() ? 1.0f : 0.0f);
    }

    bool updating = false;

private:
    static QMParameter* parameterOf(juce::Slider* s)
    {
        // Null for a slider of another class and for one without a parameter, so the callers need
        // a single check.
        auto* q = dynamic_cast<QMSlider*>(s);
        return q != nullptr ? q->getParameter() : nullptr;
    }

    std::vector<QMSlider*> sliders;
    std::vector<QMButton*> buttons;
    std::vector<QMSVGButton*> ownedButtons;
};

// A processor made under the given wrapper type (the buttons compare its name with "AAX").
inline std::unique_ptr<ZeziAudioProcessor> makeProcessor(bool asAAX = false)
{
    // JUCE reads this setting while a processor is being constructed, so it must be set first. It
    // is reset afterwards so that processors made later do not count as AAX.
    juce::AudioProcessor::setTypeOfNextNewPlugin(asAAX ? juce::AudioProcessor::wrapperType_AAX
                                                       : juce::AudioProcessor::wrapperType_Undefined);
    auto p = std::make_unique<ZeziAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

inline QMParameter& parameterAt(ZeziAudioProcessor& p, int index)
{
    // The index must name an existing parameter, because the result is dereferenced directly.
    return *p.getParameterByIndex(index);
}

inline QMGlobalSettingsManager& globalSettings(ZeziAudioProcessor& p)
{
    return p.modulationManager->getGlobalSettings();
}

// Synthesised mouse events, delivered by calling the handlers directly.
inline juce::MouseEvent mouseEvent(juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                                   int clicks = 1)
{
    return syntheticMouseEvent(c, position, mods, clicks);
}

// Extra modifier flags are combined with the button's by a bitwise or, so a click with alt held
// passes juce::ModifierKeys::altModifier.
inline juce::ModifierKeys leftButton(int extra = 0)
{
    return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | extra);
}
inline juce::ModifierKeys rightButton(int extra = 0)
{
    return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier | extra);
}

// A press and release at a point.
inline void click(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    // Press and release share position and modifiers with no drag between them, so the component
    // sees a click that did not move.
    c.mouseDown(mouseEvent(c, at, mods));
    c.mouseUp(mouseEvent(c, at, mods));
}

inline juce::MouseWheelDetails wheel(float dx, float dy)
{
    juce::MouseWheelDetails w{};
    w.deltaX = dx;
    w.deltaY = dy;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}
} // namespace controls_test
