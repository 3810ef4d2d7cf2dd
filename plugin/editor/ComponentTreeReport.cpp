/*
 * Turns a live component tree into nested XML elements, and gathers the texts of open alert boxes.
 * describe() recurses through describeNode() with the root passed along unchanged, because each
 * box is converted to the root's coordinates. Hidden components are listed too, marked by their
 * visible attribute. All of it reads live components, so it belongs on the message thread.
 */
#include "editor/ComponentTreeReport.h"

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <typeinfo>

namespace
{
// typeid on a reference gives the class of the actual object, not juce::Component. A name such as
// N4juce6ButtonE becomes juce::Button; if demangling fails, the raw name is returned.
juce::String className(const juce::Component& c)
{
    const char* mangled = typeid(c).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it has to go back through free and not
    // delete.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled != nullptr ? juce::String(demangled.get()) : juce::String(mangled);
}

// A table's visible columns, which its header draws without components: title, place, and the width of
// the title in the font the header draws it in.
void describeColumns(const juce::Component& root, const juce::TableHeaderComponent& header,
                     juce::XmlElement& node)
{
    // The text widths are only right while this font matches the one the header draws with: bold,
    // at half the header's height, so 12 for a header 24 high.
    const juce::Font titleFont((float)header.getHeight() * 0.5f, juce::Font::bold);
    for (int i = 0; i < header.getNumColumns(true); ++i)
    {
        // Both this lookup and getColumnPosition() count visible columns only, so a hidden column
        // does not shift titles against places.
        const int id = header.getColumnIdOfIndex(i, true);
        const auto area = root.getLocalArea(&header, header.getColumnPosition(i));
        auto* column = node.createNewChildElement("column");
        column->setAttribute("title", header.getColumnName(id));
        column->setAttribute("x", area.getX());
        column->setAttribute("y", area.getY());
        column->setAttribute("width", area.getWidth());
        column->setAttribute("height", area.getHeight());
        column->setAttribute("textWidth", titleFont.getStringWidthFloat(header.getColumnName(id)));
    }
}

std::unique_ptr<juce::XmlElement> describeNode(const juce::Component& root, const juce::Component& c)
{
    auto node = std::make_unique<juce::XmlElement>("component");
    node->setAttribute("class", className(c));
    if (c.getName().isNotEmpty())
        node->setAttribute("name", c.getName());
    if (c.getComponentID().isNotEmpty())
        node->setAttribute("id", c.getComponentID());
    // Positions add up through the parents: an untransformed child at 10, 20 in a panel at 100, 50
    // under the root is reported at 110, 70. The root itself starts at 0, 0, wherever its window
    // lies.
    const auto area = &c == &root ? c.getLocalBounds() : root.getLocalArea(&c, c.getLocalBounds());
    node->setAttribute("x", area.getX());
    node->setAttribute("y", area.getY());
    node->setAttribute("width", area.getWidth());
    node->setAttribute("height", area.getHeight());
    // This is the component's own flag: a child of a hidden parent can still report 1.
    node->setAttribute("visible", c.isVisible() ? 1 : 0);
    if (const auto* button = dynamic_cast<const juce::Button*>(&c);
        button != nullptr && button->getButtonText().isNotEmpty())
        node->setAttribute("text", button->getButtonText());
    else if (const auto* label = dynamic_cast<const juce::Label*>(&c);
             label != nullptr && label->getText().isNotEmpty())
        node->setAttribute("text", label->getText());
    // TooltipClient is a separate base class that a component may also have, hence the cast
    // across. getTooltip() is not const, which is why the const has to be cast away.
    if (auto* tip = dynamic_cast<juce::TooltipClient*>(const_cast<juce::Component*>(&c)))
        if (const auto text = tip->getTooltip(); text.isNotEmpty())
            node->setAttribute("tooltip", text);
    if (const auto* header = dynamic_cast<const juce::TableHeaderComponent*>(&c))
        describeColumns(root, *header, *node);
    // addChildElement() takes ownership of the raw pointer, so the unique_ptr has to release it.
    for (const auto* child : c.getChildren())
        node->addChildElement(describeNode(root, *child).release());
    return node;
}
} // namespace

namespace ComponentTreeReport
{
std::unique_ptr<juce::XmlElement> describe(const juce::Component& root)
{
    return describeNode(root, root);
}

juce::String describeAlerts()
{
    juce::StringArray alerts;
    // A std::function, because the lambda has to call itself by name.
    const std::function<void(const juce::Component&)> walk = [&](const juce::Component& c)
    {
        if (const auto* alert = dynamic_cast<const juce::AlertWindow*>(&c);
            alert != nullptr && alert->isVisible())
            alerts.add(alert->getDescription());
        for (const auto* child : c.getChildren())
            walk(*child);
    };
    auto& desktop = juce::Desktop::getInstance();
    // Alert boxes may be windows of their own, outside any editor's tree, so the walk starts from
    // each component on the desktop.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        walk(*desktop.getComponent(i));
    return alerts.joinIntoString("\n");
}

juce::File requestedFile()
{
    const char* path = std::getenv(fileVariable);
    // A relative path counts as none: juce::File expects an absolute one, and the host's working
    // directory is not ours to rely on.
    if (path == nullptr || *path == 0 || !juce::File::isAbsolutePath(path))
        return {};
    return juce::File(path);
}
} // namespace ComponentTreeReport
