#pragma once

#include "modulation/CableGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ModulationManager;
class PinComponent;

// One patch cable from a modulator output's pin to a modulation input's pin. The row owns every cable and
// does all editing of connections; the cable follows its pins, draws itself and turns the user's pull on it
// into the row's cable drag. End points are in the coordinates of the component the cable sits in (the row).
class ConnectorComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    // What a cable asks of its row when the user pulls it; by default the modulation row itself.
    class Row
    {
    public:
        virtual ~Row() = default;
        // Exactly one of source and target is set: the end that stays fixed.
        virtual void beginCableDrag(PinComponent* source, PinComponent* target,
                                    const juce::MouseEvent& e) = 0;
        virtual void dragCable(const juce::MouseEvent& e) = 0;
        virtual void endCableDrag(const juce::MouseEvent& e) = 0;
        virtual void removeConnector(ConnectorComponent* cable) = 0;
    };

    static constexpr juce::uint32 highlightedEndColour = 0xffffffff;
    static constexpr float faintAlpha = 0.5f;
    static constexpr int dragRepeatMs = 20;

    explicit ConnectorComponent(ModulationManager& manager);
    ~ConnectorComponent() override;

    // Tests hand in their own row; nullptr restores the modulation row.
    void setRow(Row* row) noexcept { rowOverride = row; }

    void setSourcePin(PinComponent* pin);
    void setTargetPin(PinComponent* pin);
    PinComponent* getSourcePin() const noexcept { return sourcePin; }
    PinComponent* getTargetPin() const noexcept { return targetPin; }
    bool isConnected() const noexcept { return sourcePin != nullptr && targetPin != nullptr; }

    // A loose end, in the row's coordinates.
    void setSourcePoint(float x, float y);
    void setTargetPoint(float x, float y);
    juce::Point<float> getSourcePoint() const noexcept { return sourcePoint; }
    juce::Point<float> getTargetPoint() const noexcept { return targetPoint; }

    // Re-reads the pins' places and rebuilds the cable only when an end moved.
    void refresh();
    // Each end: the centre of its pin in the row's coordinates, or the stored point when it has no pin.
    void getEndPoints(float& sourceX, float& sourceY, float& targetX, float& targetY) const;
    void updateBounds();
    // Takes the source out of the target's sum (a connected cable only).
    void disconnect();
    void setColour(juce::Colour c);
    using juce::Component::setColour;
    juce::Colour getColour() const noexcept { return colour; }

    bool isDragging() const noexcept { return dragging; }
    bool isHovered() const noexcept { return hovered; }
    const CableGeometry::Paths& getPaths() const noexcept { return paths; }

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    class ManagerRow;

    Row& row();
    juce::Point<float> pinCentre(const PinComponent& pin) const;
    juce::Point<float> localSource() const;
    juce::Point<float> localTarget() const;

    PinComponent* targetPin = nullptr;
    PinComponent* sourcePin = nullptr;
    ModulationManager& manager;
    juce::Point<float> sourcePoint;
    juce::Point<float> targetPoint;
    CableGeometry::Paths paths;
    bool dragging = false;
    juce::Colour colour{0xff000000};
    bool hovered = false;
    std::unique_ptr<Row> managerRow;
    Row* rowOverride = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ConnectorComponent)
};
