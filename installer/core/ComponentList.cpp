/*
 * Holds the package list and derives from it the texts the wizard shows. setPackages does most of
 * the work: it builds captions, stores the list, then works out the title and version. The
 * selection and VST 2 calls act on the stored list, so they have no effect until it has been
 * loaded.
 */
#include "ComponentList.h"

#include <algorithm>

ComponentList::ComponentList() : title("empty"), versionText("empty")
{
}

// Each word starts with a space so that it can be appended directly to a product name. A value
// outside the enum reaches the last return.
std::string ComponentList::formatWord(PackageFormat format)
{
    switch (format)
    {
    case PackageFormat::GK:
        return " GK";
    case PackageFormat::AU:
        return " AU";
    case PackageFormat::AAX:
        return " AAX";
    case PackageFormat::VST2:
        return " VST2.4";
    case PackageFormat::VST3:
        return " VST3";
    case PackageFormat::MR:
        return " MR";
    case PackageFormat::Documentation:
        return " Documentation";
    case PackageFormat::CustomData:
        return " Custom Data";
    }
    return " (unknown format)";
}

std::string ComponentList::platformWord(PackagePlatform platform)
{
    switch (platform)
    {
    case PackagePlatform::MacOS:
        return " (MacOS)";
    case PackagePlatform::Win:
        return " (Win)";
    case PackagePlatform::Win64:
        return " (Win 64-bit)";
    case PackagePlatform::Win32:
        return " (Win 32-bit)";
    case PackagePlatform::VenueAAX:
        return " (VenueAAX)";
    case PackagePlatform::Linux64:
        return " (Linux)";
    case PackagePlatform::None:
        break;
    }
    return {};
}

// Captions are joined from three parts, for example "Foo", " VST3" and " (Linux)" give "Foo VST3
// (Linux)". An empty list changes only the state, leaving the stored packages, title and version
// as they were.
int32_t ComponentList::setPackages(PackageInfos list)
{
    for (PackageInfo& package : list)
        package.caption = package.productName + formatWord(package.format) + platformWord(package.platform);
    if (list.empty())
    {
        state = NoPackages;
        return 2;
    }
    packages = std::move(list);
    state = Loaded;

    // The shortest product name, but a Custom Data package names the product only when it comes first.
    title = packages.front().productName;
    // The comparison is strict, so the earlier of two equally short names wins: "Foo Pro", "Foo",
    // "Bar" gives "Foo". If the first name is empty nothing can be shorter, and the result is 7
    // with the list still loaded.
    for (const PackageInfo& package : packages)
    {
        if (package.format != PackageFormat::CustomData && !package.productName.empty() &&
            package.productName.size() < title.size())
            title = package.productName;
    }

    // Each number is the largest of its own kind, so 1.2.3 and 1.3.0 give 1.3.3.
    int32_t major = 0, minor = 0, revision = 0;
    // Documentation and custom data do not count towards the version; a list of nothing else gives
    // 0.0.0.
    for (const PackageInfo& package : packages)
    {
        if (package.format == PackageFormat::Documentation || package.format == PackageFormat::CustomData)
            continue;
        major = std::max(major, package.versionMajor);
        minor = std::max(minor, package.versionMinor);
        revision = std::max(revision, package.versionRevision);
    }
    versionText = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
    return title.empty() ? 7 : 0;
}

// An index past the end is ignored.
void ComponentList::setSelected(size_t index, bool selected)
{
    if (index < packages.size())
        packages[index].selected = selected;
}

// Once the result is 2 it stays 2, since a further platform either equals it or sets it to 2
// again.
int32_t ComponentList::getSelectedVst2Platform() const
{
    int32_t result = -1;
    for (const PackageInfo& package : packages)
    {
        if (package.format != PackageFormat::VST2 || !package.selected)
            continue;
        const auto platform = int32_t(package.platform);
        if (result == -1)
            result = platform;
        else if (result != platform)
            result = 2;
    }
    return result;
}

// Applies to matching packages whether selected or not, so a later change of selection needs no
// second call. Other packages keep their folder.
void ComponentList::setVst2Folder(const std::string& folder)
{
    for (PackageInfo& package : packages)
    {
        if (package.format == PackageFormat::VST2 &&
            (package.platform == PackagePlatform::Win64 || package.platform == PackagePlatform::Win32 ||
             package.platform == PackagePlatform::Linux64))
            package.destinationFolder = folder;
    }
}
