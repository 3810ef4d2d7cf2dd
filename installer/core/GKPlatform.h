#pragma once

#include <cstdint>
#include <set>
#include <string>

class GKData;

// Everything the installer asks of the operating system. Paths are UTF-8.
class GKPlatform
{
public:
    virtual ~GKPlatform() = default;

    // Full path of the running program file; empty when it cannot be read.
    virtual std::string getExecutablePath() const = 0;

    // Value of an environment variable; empty when absent.
    virtual std::string getEnvironment(const std::string& name) const = 0;

    // The folder hosts scan for VST 2 modules as set up on this system, else the default; empty when unknown.
    virtual std::string getVst2Folder() const = 0;

    // Folder for a package of the given format and platform kind, without a trailing separator;
    // empty when this system has no such place.
    virtual std::string getDestinationFolder(int format, int kind, const std::string& productName) const = 0;

    // Folder for temporary files (never empty).
    virtual std::string getTempFolder() const = 0;

    // Makes a fresh folder only this user can enter, inside the temporary folder; empty on failure.
    virtual std::string makePrivateFolder() = 0;

    virtual bool entryExists(const std::string& path) const = 0;
    virtual bool isDirectory(const std::string& path) const = 0;

    // Makes one directory; its parent must exist.
    virtual bool makeDirectory(const std::string& path) = 0;

    // Creates a new file (no entry may exist at the path) and writes all bytes.
    virtual bool writeNewFile(const std::string& path, const GKData& data) = 0;

    // Writes all bytes into a new file under a fresh hidden name in the path's folder and flushes it to
    // the disk; that file's path, or empty (and nothing left behind) on failure.
    virtual std::string writeFileBeside(const std::string& path, const GKData& data) = 0;

    // Keeps the entry at the path under a fresh hidden name in its folder: a second link to it where the
    // file system allows, else the entry itself moved there. That name, or empty on failure.
    virtual std::string setAside(const std::string& path) = 0;

    // Removes from one folder what an installation that was stopped midway (killed, or the power lost) left
    // there: the files and links under the hidden names that writeFileBeside and setAside make, never
    // another entry and never a folder. One set aside whose place is empty goes back to its place instead.
    // Paths in inUse (the running installation's own) stay. The number of entries removed or put back.
    virtual int clearLeftovers(const std::string& folder, const std::set<std::string>& inUse) = 0;

    // Renames an entry inside its folder, replacing a file or link at the new name; never follows links.
    virtual bool renameEntry(const std::string& from, const std::string& to) = 0;

    // The cause of the last failed change to the file system, in words ("the disk is full").
    virtual std::string describeLastError() const = 0;

    // Removes a file, a link or an empty directory; never follows links.
    virtual bool deleteEntry(const std::string& path) = 0;

    // The entry's own type and permission bits as an attribute word that setAttributes takes back;
    // false when the entry is missing.
    virtual bool getAttributes(const std::string& path, uint32_t& attributeWord) const = 0;

    // Applies what this system can of a stored attribute word; false when the entry is missing.
    virtual bool setAttributes(const std::string& path, uint32_t attributeWord) = 0;

    // Runs the script through the system shell with the script path as its one argument and waits for it.
    // True when the shell ran; the script's own exit status is not examined.
    virtual bool runScript(const std::string& scriptPath, const std::string& workingFolder) = 0;

    // Opens a document or web address with the desktop's default application.
    virtual bool openWithDefaultApp(const std::string& target) = 0;
};
