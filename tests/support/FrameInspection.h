#pragma once

#include "gui/controls/QMLockIndicator.h"
#include "modulation/PinComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <vector>

// What a person sees of a row frame: its controls as rectangles in the frame's coordinates, and whether
// any two of them share pixels.
namespace probes
{
inline juce::String className(const juce::Component& c)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name != nullptr ? juce::String(name.get()) : juce::String(typeid(c).name());
}

// A control's class, name and what it says, for messages.
inline juce::String describe(const juce::Component& c)
{
    auto text = className(c);
    if (c.getName().isNotEmpty())
        text << " \"" << c.getName() << "\"";
    if (auto* label = dynamic_cast<const juce::Label*>(&c))
        text << " text \"" << label->getText() << "\"";
    if (auto* button = dynamic_cast<const juce::Button*>(&c);
        button != nullptr && button->getButtonText().isNotEmpty())
        text << " text \"" << button->getButtonText() << "\"";
    return text;
}

// Visible, with every parent up to the root visible too.
inline bool showsWithin(const juce::Component& c, const juce::Component& root)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (!p->isVisible())
            return false;
        if (p == &root)
            return true;
    }
    return false;
}

struct Placed
{
    const juce::Component* component;
    juce::Rectangle<int> bounds; // in the root's coordinates
};

// Where a control shows, in its parent's coordinates: a pin's disc rather than its larger box, and for a
// control built of children the union of the children that show (an icon switch is a 20 x 33 box whose
// letter shows only when it is collapsed), within the control's own bounds.
inline juce::Rectangle<int> shownArea(const juce::Component& c)
{
    if (dynamic_cast<const PinComponent*>(&c) != nullptr)
        return c.getBounds().reduced((int)PinComponent::discInset);
    juce::Rectangle<int> shown;
    for (auto* child : c.getChildren())
        if (child->isVisible() && dynamic_cast<QMLockIndicator*>(child) == nullptr)
        {
            const auto area = shownArea(*child).getIntersection(c.getLocalBounds());
            shown = shown.isEmpty() ? area : shown.getUnion(area);
        }
    return shown.isEmpty() ? c.getBounds() : shown + c.getPosition();
}

inline Placed place(const juce::Component& root, const juce::Component& c)
{
    auto* parent = c.getParentComponent();
    return {&c, parent == nullptr ? shownArea(c) : root.getLocalArea(parent, shownArea(c))};
}

// The children of each container that show: a frame's controls are the children of its panel, of its
// title bar and of the frame itself. Padlocks lie over their controls on purpose and are left out.
inline std::vector<Placed> shownChildren(const juce::Component& root,
                                         std::initializer_list<const juce::Component*> containers,
                                         std::initializer_list<const juce::Component*> skipped)
{
    std::vector<Placed> out;
    for (auto* container : containers)
        for (auto* child : container->getChildren())
        {
            if (std::find(skipped.begin(), skipped.end(), child) != skipped.end() ||
                std::find(containers.begin(), containers.end(), child) != containers.end() ||
                dynamic_cast<QMLockIndicator*>(child) != nullptr || !showsWithin(*child, root) ||
                shownArea(*child).isEmpty())
                continue;
            out.push_back(place(root, *child));
        }
    return out;
}

// Every pair of controls whose rectangles share pixels, and every control that reaches outside the area.
inline juce::StringArray overlaps(const std::vector<Placed>& controls, juce::Rectangle<int> area)
{
    juce::StringArray found;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& a = controls[i];
        if (!area.contains(a.bounds))
            found.add(describe(*a.component) + " " + a.bounds.toString() + " reaches outside " +
                      area.toString());
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            const auto& b = controls[j];
            if (a.bounds.intersects(b.bounds))
                found.add(describe(*a.component) + " " + a.bounds.toString() + " overlaps " +
                          describe(*b.component) + " " + b.bounds.toString());
        }
    }
    return found;
}
} // namespace probes
