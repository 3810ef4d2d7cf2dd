// zezi-installer-selftest: reads the payload appended to its own file and installs chosen packages,
// standing in for the windowed installer. It always exits with 0; the outcome is what it prints.
#include "ComponentList.h"
#include "GKData.h"
#include "GKInstallEngine.h"
#include "GKLinuxPlatform.h"
#include "GKPackageReader.h"
#include "PackageList.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kUsage = "usage: zezi-installer-selftest [--vst2-folder DIR] [--install INDEX]...\n"
                           "                               [--install-to INDEX DIR]...\n"
                           "Without --install it lists the packages it carries.\n";

bool parseIndex(const char* text, size_t& index)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0)
        return false;
    index = size_t(value);
    return true;
}

void printFailedStart(int32_t code)
{
    std::printf("Initialisation Error\nError: This is not a valid Ruzodudov Installer.\n");
    if (code == 1 || code == 2)
        std::printf("There are no product packages contained (Error code: %d).\n", code);
    else
        std::printf("Error code: %d\n", code);
}

// Installs the selected packages in list order and stops at the first that fails.
void installSelected(PackageInfos& packages, const std::string& installerPath)
{
    GKLinuxPlatform platform;
    GKInstallEngine engine(platform);
    size_t selectedCount = 0;
    for (const PackageInfo& package : packages)
        selectedCount += package.selected ? 1 : 0;
    size_t done = 0;
    for (PackageInfo& package : packages)
    {
        if (!package.selected)
            continue;
        GKData bytes;
        const bool ok = bytes.loadRange(installerPath, uint64_t(package.size), uint64_t(package.offset)) &&
                        gk::validatePackage(bytes.getData(), bytes.getSize()) &&
                        engine.installPackage(bytes, package.destinationFolder);
        if (!ok)
        {
            package.failed = true;
            return;
        }
        ++done;
        std::printf("Installing...  (%d %%)\n", int(float(done) / float(selectedCount) * 100.0f));
    }
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::pair<size_t, std::string>> installs;
    std::string vst2Folder;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        size_t index = 0;
        if (arg == "--install" && i + 1 < argc && parseIndex(argv[i + 1], index))
        {
            installs.emplace_back(index, std::string());
            i += 1;
        }
        else if (arg == "--install-to" && i + 2 < argc && parseIndex(argv[i + 1], index))
        {
            installs.emplace_back(index, argv[i + 2]);
            i += 2;
        }
        else if (arg == "--vst2-folder" && i + 1 < argc)
            vst2Folder = argv[++i];
        else
        {
            std::fputs(kUsage, stderr);
            return 0;
        }
    }

    const std::string installerPath = gk::getInstallerPath();
    PackageList bundle;
    ComponentList model;
    const BundleResult result = bundle.readBundle(installerPath);
    int32_t code = int32_t(result);
    if (result == BundleResult::Ok)
        code = model.setPackages(bundle.packages);
    if (code != 0)
    {
        printFailedStart(code);
        return 0;
    }

    const std::string title = model.getTitleText();
    if (installs.empty())
    {
        std::printf("%s V%s\n", title.c_str(), model.getSubtitleText().c_str());
        const PackageInfos packages = model.getPackages();
        for (size_t i = 0; i < packages.size(); ++i)
            std::printf("%zu: %s\n", i, packages[i].caption.c_str());
        return 0;
    }

    const size_t count = model.getPackages().size();
    for (const auto& [index, folder] : installs)
    {
        if (index >= count)
        {
            std::fprintf(stderr, "no package %zu\n", index);
            return 0;
        }
        model.setSelected(index, true);
    }
    if (!vst2Folder.empty())
        model.setVst2Folder(vst2Folder);
    PackageInfos packages = model.getPackages();
    for (const auto& [index, folder] : installs)
    {
        if (!folder.empty())
            packages[index].destinationFolder = folder;
    }

    installSelected(packages, installerPath);
    model.setPackages(packages);

    std::printf("Completing the %s\nSetup Wizard\n", title.c_str());
    for (const PackageInfo& package : model.getPackages())
    {
        if (package.selected && package.failed)
        {
            std::printf("Setup failed during installation of %s\n", package.caption.c_str());
            return 0;
        }
    }
    std::printf("Setup has finished installing %s\non your computer.\n", title.c_str());
    return 0;
}
