/*
 * Turns two pins or loose points into a cable's bounds and paths, and a pull on the cable into
 * calls on its row. A moved end leads to updateBounds, which takes the area from CableGeometry;
 * resized then stores both ends and builds the paths that paint and hitTest read. The first real
 * drag takes the cable off the row and starts a cable drag there, and later mouse events are
 * passed on to the row until release.
 */
#include "modulation/ConnectorComponent.h"

#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"

#include <cmath>

// The modulation row itself.
class ConnectorComponent::ManagerRow : public ConnectorComponent::Row
{
public:
    explicit ManagerRow(ModulationManager& m) : manager(m) {}

    void beginCableDrag(PinComponent* source, PinComponent* target, const juce::MouseEvent& e) override
    {
        manager.beginCableDrag(source, target, e);
    }
    void dragCable(const juce::MouseEvent& e) override { manager.dragCable(e); }
    void endCableDrag(const juce::MouseEvent& e) override { manager.endCableDrag(e); }
    void removeConnector(ConnectorComponent* cable) override { manager.removeConnector(cable); }

private:
    ModulationManager& manager;
};

ConnectorComponent::ConnectorComponent(ModulationManager& m) : manager(m)
{
    setAlwaysOnTop(true);
}

ConnectorComponent::~ConnectorComponent()
{
    disconnect();
}

// The override wins; the forwarding ManagerRow is built at first need and then kept.
ConnectorComponent::Row& ConnectorComponent::row()
{
    if (rowOverride != nullptr)
        return *rowOverride;
    if (managerRow == nullptr)
        managerRow = std::make_unique<ManagerRow>(manager);
    return *managerRow;
}

void ConnectorComponent::setSourcePin(PinComponent* pin)
{
    if (pin == sourcePin)
        return;
    sourcePin = pin;
    refresh();
}

void ConnectorComponent::setTargetPin(PinComponent* pin)
{
    if (pin == targetPin)
        return;
    targetPin = pin;
    refresh();
}

void ConnectorComponent::setSourcePoint(float x, float y)
{
    // A NaN or infinite coordinate leaves the old point in place. While the end has a pin, the
    // point does not shape the cable, because getEndPoints prefers the pin's centre.
    if (std::isfinite(x) && std::isfinite(y))
        sourcePoint = {x, y};
    updateBounds();
}

void ConnectorComponent::setTargetPoint(float x, float y)
{
    if (std::isfinite(x) && std::isfinite(y))
        targetPoint = {x, y};
    updateBounds();
}

void ConnectorComponent::setColour(juce::Colour c)
{
    if (c == colour)
        return;
    colour = c;
    repaint();
}

juce::Point<float> ConnectorComponent::pinCentre(const PinComponent& pin) const
{
    auto topLeft = pin.getPosition();
    // Converting through getLocalPoint lets a pin sit at another nesting depth than the cable.
    // Halves are whole pixels: a pin 15 wide at x 100 has its centre at 107.
    if (auto* space = getParentComponent())
        topLeft = space->getLocalPoint(&pin, juce::Point<int>());
    return {(float)(topLeft.x + pin.getWidth() / 2), (float)(topLeft.y + pin.getHeight() / 2)};
}

void ConnectorComponent::getEndPoints(float& sx, float& sy, float& tx, float& ty) const
{
    const auto s = sourcePin != nullptr ? pinCentre(*sourcePin) : sourcePoint;
    const auto t = targetPin != nullptr ? pinCentre(*targetPin) : targetPoint;
    sx = s.x;
    sy = s.y;
    tx = t.x;
    ty = t.y;
}

void ConnectorComponent::refresh()
{
    float sx, sy, tx, ty;
    getEndPoints(sx, sy, tx, ty);
    if (juce::Point<float>(sx, sy) != sourcePoint || juce::Point<float>(tx, ty) != targetPoint)
        updateBounds();
    sourcePoint = {sx, sy};
    targetPoint = {tx, ty};
}

void ConnectorComponent::updateBounds()
{
    float sx, sy, tx, ty;
    getEndPoints(sx, sy, tx, ty);
    const auto area = CableGeometry::bounds({sx, sy}, {tx, ty}, isConnected());
    // setBounds does nothing for an unchanged rectangle, yet an end may have moved inside it, so
    // the paths are rebuilt by hand here.
    if (area == getBounds())
        resized();
    else
        setBounds(area);
    repaint();
}

juce::Point<float> ConnectorComponent::localSource() const
{
    return sourcePoint - getPosition().toFloat();
}

juce::Point<float> ConnectorComponent::localTarget() const
{
    return targetPoint - getPosition().toFloat();
}

void ConnectorComponent::resized()
{
    float sx, sy, tx, ty;
    getEndPoints(sx, sy, tx, ty);
    // The stored points must be current before the paths are built, since localSource and
    // localTarget read them.
    sourcePoint = {sx, sy};
    targetPoint = {tx, ty};
    paths = CableGeometry::paths(localSource(), localTarget(), isConnected());
}

void ConnectorComponent::disconnect()
{
    // The cable's own pin pointers stay set, so isConnected still answers true afterwards. The
    // destructor comes through here too, so the target pin of a connected cable must outlive it.
    if (isConnected())
        targetPin->removeSource(sourcePin);
}

bool ConnectorComponent::hitTest(int x, int y)
{
    return CableGeometry::hits(paths.hit, {(float)x, (float)y}, localSource(), localTarget());
}

void ConnectorComponent::paint(juce::Graphics& g)
{
    const bool highlight = hovered && !dragging;
    g.setColour(colour.withAlpha(highlight ? 1.0f : faintAlpha));
    g.fillPath(paths.curve);
    g.setColour(highlight ? juce::Colour(highlightedEndColour) : colour);
    g.fillPath(paths.cable);
}

void ConnectorComponent::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ConnectorComponent::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ConnectorComponent::mouseDown(const juce::MouseEvent&)
{
    dragging = false;
}

void ConnectorComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (dragging)
    {
        row().dragCable(e);
        return;
    }
    if (!e.mouseWasDraggedSinceMouseDown())
        return;

    // Drag events keep coming while the mouse rests, so the loose end and the row's scrolling keep up.
    juce::Desktop::getInstance().beginDragAutoRepeat(dragRepeatMs);
    dragging = true;
    // Pins and nearer end are read before the row takes the cable off, so the new drag starts from
    // the state at the pull. At equal distances the target end comes loose. The calls after
    // removeConnector still use this object, so it must survive that call.
    auto* source = sourcePin;
    auto* target = targetPin;
    const bool nearerSource =
        e.position.getDistanceFrom(localSource()) < e.position.getDistanceFrom(localTarget());
    row().removeConnector(this);
    // The end nearer the mouse comes loose; the other stays on its pin.
    if (nearerSource)
        row().beginCableDrag(nullptr, target, e);
    else
        row().beginCableDrag(source, nullptr, e);
}

// Touches no member after endCableDrag, as the cable may be gone by then; the dragging flag is
// cleared by the next mouseDown instead.
void ConnectorComponent::mouseUp(const juce::MouseEvent& e)
{
    // The row may delete this cable here.
    if (dragging)
        row().endCableDrag(e);
}
