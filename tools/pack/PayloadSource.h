#pragma once

#include "PayloadWriter.h"

#include <string>

// Turns files and folders on disk into package nodes.
class PayloadSource
{
public:
    // Adds a file, or a folder with everything in it, under the given name ("a/b" makes the folders
    // "a" and "a\b" first). Directories and files carry their POSIX modes as attribute words.
    static bool addPath(PackPackage& package, const std::string& path, const std::string& archiveName,
                        std::string& error);

    static bool addScript(PackPackage& package, NodeType type, const std::string& path, std::string& error);

    // True when a name can be stored: valid UTF-8, no backslash and no colon in any level.
    static bool isStorableName(const std::string& name);
};
