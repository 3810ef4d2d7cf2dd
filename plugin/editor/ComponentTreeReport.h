#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Describes a component tree as XML (class, name, id, bounds in the root's coordinates, visibility, texts),
// so that a host-side test can check an editor it only sees as a foreign window.
namespace ComponentTreeReport
{
// The environment variable naming the file an editor writes its tree to while it is showing.
inline constexpr const char* fileVariable = "ZEZI_EDITOR_TREE_FILE";

std::unique_ptr<juce::XmlElement> describe(const juce::Component& root);

// The alert boxes the plug-in shows, wherever they lie, one a line as their title and message
// ("Preset Not Saved. ..."): a host-side test sees their windows but not what they say.
juce::String describeAlerts();

// The file named by the environment variable, or none when it is unset or empty.
juce::File requestedFile();
} // namespace ComponentTreeReport
