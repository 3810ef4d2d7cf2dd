#pragma once

#include "GKPlatform.h"

// The installer's view of a Linux desktop: XDG user folders, the VST 2 and VST3 folders hosts scan,
// POSIX files and /bin/sh for scripts.
class GKLinuxPlatform : public GKPlatform
{
public:
    std::string getExecutablePath() const override;
    std::string getEnvironment(const std::string& name) const override;
    std::string getVst2Folder() const override;
    std::string getDestinationFolder(int format, int kind, const std::string& productName) const override;
    std::string getTempFolder() const override;
    std::string makePrivateFolder() override;
    bool entryExists(const std::string& path) const override;
    bool isDirectory(const std::string& path) const override;
    bool makeDirectory(const std::string& path) override;
    bool writeNewFile(const std::string& path, const GKData& data) override;
    std::string writeFileBeside(const std::string& path, const GKData& data) override;
    std::string setAside(const std::string& path) override;
    int clearLeftovers(const std::string& folder, const std::set<std::string>& inUse) override;
    bool renameEntry(const std::string& from, const std::string& to) override;
    std::string describeLastError() const override;
    bool deleteEntry(const std::string& path) override;
    bool getAttributes(const std::string& path, uint32_t& attributeWord) const override;
    bool setAttributes(const std::string& path, uint32_t attributeWord) override;
    bool runScript(const std::string& scriptPath, const std::string& workingFolder) override;
    bool openWithDefaultApp(const std::string& target) override;

    // For a name writeFileBeside or setAside made: the name of the place it stands for, and whether it
    // holds the old entry. False for every other name.
    static bool parseHiddenName(const std::string& name, std::string& placeName, bool& setAside);

    // The user's home folder, or empty when HOME is not an absolute path.
    std::string getHomeFolder() const;
    // XDG_DATA_HOME when it is an absolute path, else ~/.local/share; empty without a home folder.
    std::string getUserDataFolder() const;

private:
    // Creates an entry under a fresh hidden name beside the path; make returns 0 or an errno value.
    template <typename Make> std::string makeBeside(const std::string& path, const char* tag, Make make);
    bool failed();

    int lastError = 0;
};
