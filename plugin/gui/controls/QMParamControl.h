#pragma once

#include "gui/controls/QMLockIndicator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class QMParameter;
class PinComponent;

// The binding every parameter-bound control carries: its parameter, its index in the processor's list,
// its padlock and the host's highlight. Controls never listen to their parameter; the editor polls them.
class QMParamControl
{
public:
    static constexpr juce::uint32 defaultHighlightColour = 0xc80077cc;
    static constexpr float highlightCornerSize = 5.0f;
    static constexpr float highlightThickness = 5.0f;

    explicit QMParamControl(juce::Component* ownerComponent);
    virtual ~QMParamControl();

    void setParameter(QMParameter* p);
    QMParameter* getParameter() const noexcept { return parameter; }

    // The host's highlight of the control; repaints only on a change.
    void setHighlight(bool on, juce::Colour colour);
    // The highlight frame over the whole control, never for a parameter the host does not see.
    void paintHighlight(juce::Graphics& g) const;

    // The name of the plug-in wrapper the parameter's processor runs in; empty without one.
    juce::String getHostWrapperName() const;
    // Whether the processor runs as AAX, where buttons and combo boxes write without change gestures.
    bool isHostedAsAAX() const { return getHostWrapperName() == "AAX"; }
    // One user write of a button or combo box: inside its own gesture for automatable parameters (none
    // under AAX), host-notified when automatable, only set otherwise.
    void sendValueInGesture(float value) { sendValueInGesture(value, isHostedAsAAX()); }
    void sendValueInGesture(float value, bool hostedAsAAX);

    // Whether a pin's modulation overlay would draw differently from when this was last asked (or a change
    // is flagged); clears the change.
    bool takeCompanionChange(PinComponent* pin);

    // The padlock as a 10 x 10 child at the centre of the control (when it is a child).
    void centreLockIndicator();

    juce::Component* owner = nullptr;
    bool highlighted = false;
    juce::Colour highlightColour{defaultHighlightColour};
    QMParameter* parameter = nullptr;
    int parameterIndex = -1;
    std::unique_ptr<QMLockIndicator> lockIndicator;

private:
    // What the overlay draws from a pin (sources, mono sum, active voices' sums), as one number, and
    // whether it has been taken once.
    static std::uint64_t overlayKey(const PinComponent& pin);
    std::uint64_t shownOverlayKey = 0;
    bool overlayKnown = false;
};
