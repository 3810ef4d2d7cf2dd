#pragma once

#include <string>

namespace gk
{
// Turns a node name (folders separated by backslashes) into a path inside the destination folder.
// Empty when the name is empty, absolute, holds a colon or a ".." level, or would lead outside the
// destination through a link already on disk.
std::string resolveNodePath(const std::string& destination, const std::string& nodeName);
} // namespace gk
