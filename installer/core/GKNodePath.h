#pragma once

#include <string>

namespace gk
{
// A stored relative name (levels separated by backslashes or slashes) as a Linux relative path:
// empty and "." levels dropped. Empty when the name is absolute, holds a colon or a ".." level, or
// names no level at all.
std::string toRelativePath(const std::string& storedName);

// Turns a node name (folders separated by backslashes) into a path inside the destination folder.
// Empty when the name is empty, absolute, holds a colon or a ".." level, or would lead outside the
// destination through a link already on disk.
std::string resolveNodePath(const std::string& destination, const std::string& nodeName);
} // namespace gk
