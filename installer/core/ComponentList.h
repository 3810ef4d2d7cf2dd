#pragma once

#include "PackageInfo.h"

#include <string>

// What the installer can install: the bundle's packages with their captions, the user's choice,
// the VST 2 folder and, after installation, which package failed.
class ComponentList
{
public:
    enum State : int32_t
    {
        New = 0,
        NoPackages = 1,
        Loaded = 2,
    };

    ComponentList();
    virtual ~ComponentList() = default;

    int32_t getState() const { return state; }
    int32_t getErrorCode() const { return errorCode; }
    void setErrorCode(int32_t code) { errorCode = code; }

    PackageInfos getPackages() const { return packages; }
    std::string getTitleText() const { return title; }
    std::string getSubtitleText() const { return versionText; }

    // 0 on success, 2 for an empty list, 7 when no title could be derived.
    int32_t setPackages(PackageInfos list);

    void setSelected(size_t index, bool selected);

    // -1 when no VST2.4 package is selected, their common platform, or 2 when they differ.
    int32_t getSelectedVst2Platform() const;

    // The chosen VST 2 folder for every VST2.4 package built for Win 64-bit or Win 32-bit.
    void setVst2Folder(const std::string& folder);

    static std::string formatWord(PackageFormat format);
    static std::string platformWord(PackagePlatform platform);

private:
    int32_t state = New;
    int32_t errorCode = 0;
    PackageInfos packages;
    std::string title;
    std::string versionText;
};
