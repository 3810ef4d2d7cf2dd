#pragma once

#include "gui/controls/QMLockIndicator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QMParameter;

// The binding every parameter-bound control carries: its parameter, its index in the processor's list
// and the host's highlight.
class QMParamControl
{
public:
    explicit QMParamControl(juce::Component* ownerComponent)
        : owner(ownerComponent), lockIndicator(std::make_unique<QMLockIndicator>())
    {
    }
    virtual ~QMParamControl() = default;

    void setParameter(QMParameter* p)
    {
        parameter = p;
        lockIndicator->parameter = p;
        lockIndicator->refresh();
    }
    QMParameter* getParameter() const noexcept { return parameter; }

    juce::Component* owner = nullptr;
    bool highlighted = false;
    juce::Colour highlightColour{0xc80077cc};
    QMParameter* parameter = nullptr;
    int parameterIndex = -1;
    std::unique_ptr<QMLockIndicator> lockIndicator;
};
