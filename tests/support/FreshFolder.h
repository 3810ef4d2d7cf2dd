#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace zezi::files
{
// A new, empty folder of this process alone under `parent` (made if missing), named prefix-XXXXXX. Unlike
// getNonexistentChildFile and createDirectory, mkdtemp cannot hand the same name to two test processes
// that run side by side. An invalid File when it cannot be made.
inline juce::File freshFolder(const juce::File& parent, const juce::String& prefix)
{
    if (!parent.createDirectory())
        return {};
    std::string path = parent.getChildFile(prefix + "-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp(path.data()) == nullptr)
        return {};
    return juce::File(path);
}
} // namespace zezi::files
