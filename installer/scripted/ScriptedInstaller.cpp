/*
 * Turns the command line into a package listing or an installation. runScriptedInstaller parses
 * all options before it reads the payload, then gives the packages to a ComponentList, which
 * supplies the titles and holds the selection. Installing works on a copy of the model's list:
 * installSelected runs it through one engine group and marks a failure in it, and the copy then
 * goes back to the model for the closing messages.
 */
#include "ScriptedInstaller.h"

#include "ComponentList.h"
#include "GKInstallEngine.h"
#include "GKLinuxPlatform.h"
#include "GKPackageReader.h"
#include "PackageInstall.h"
#include "PackageList.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: INSTALLER --list\n"
    "       INSTALLER [--vst2-folder DIR] [--install INDEX]... [--install-to INDEX DIR]...\n"
    "       INSTALLER --help\n"
    "Without --install it lists the packages it carries; --install-to puts a package into a folder of\n"
    "your choice, --vst2-folder sets the folder for VST 2 modules.\n"
    "Exit status: 0 done, 1 failed, 2 bad usage.\n";

// Accepts a whole decimal number from 0 up and leaves index untouched otherwise. For "12x" the end
// pointer stops at the x, so it is refused; empty text needs its own test because there the end
// pointer also stands on the terminating zero. A number too large for long comes back as LONG_MAX
// and is left to the caller's range check.
bool parseIndex(const char* text, size_t& index)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0)
        return false;
    index = size_t(value);
    return true;
}

// Returns the status it was given, so that a caller can print and return in one statement.
// Standard output is flushed first to keep the two streams in order when both go to the same
// terminal or log.
int report(int status, const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "installer: %s\n", message.c_str());
    return status;
}

int usageError(const std::string& message)
{
    report(kExitUsage, message);
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// Where and how the payload is damaged, in words.
std::string describeBundleFailure(BundleResult result, const PackageList& bundle)
{
    const std::string damaged = "the installer file is damaged: ";
    const std::string at = " at byte " + std::to_string(bundle.failedOffset);
    switch (result)
    {
    case BundleResult::Ok:
        break;
    case BundleResult::NoFooter:
        return damaged + "the end of its payload is missing (the file is cut short or is no installer)";
    case BundleResult::NoPackages:
        return "the installer carries no packages";
    case BundleResult::HeaderUnreadable:
        return damaged + "the file ends before the payload's header" + at;
    case BundleResult::WrongTag:
        return damaged + "no payload header" + at;
    case BundleResult::TooManyPackages:
        return damaged + "the payload's header" + at + " names too many packages";
    case BundleResult::BadPackage:
        // The list holds only the packages that passed, so its size is the number of the one that
        // failed, counted from 0: after packages 0 and 1 were read, the message names package 2.
        return damaged + "package " + std::to_string(bundle.packages.size()) + at +
               (bundle.endsEarly ? " runs past the end of the file" : " does not match its checksum");
    }
    // Reached by Ok and by values outside the enumerators.
    return damaged + "error code " + std::to_string(int(result));
}

// The code is either a BundleResult or what ComponentList::setPackages returned; 1 and 2 are
// NoFooter and NoPackages when it came from the bundle.
void printFailedStart(int32_t code)
{
    std::printf("Initialisation Error\nError: This is not a valid Ruzodudov Installer.\n");
    if (code == 1 || code == 2)
        std::printf("There are no product packages contained (Error code: %d).\n", code);
    else
        std::printf("Error code: %d\n", code);
}

// Installs the selected packages in list order as one whole: at the first that fails it stops and
// undoes the others, so the old installation stays as it was. The reason, or empty; what a whole
// installation left undone goes to notice.
std::string installSelected(PackageInfos& packages, const std::string& installerPath, std::string& notice)
{
    // Declared before the engine, so that it is destroyed after the engine built on it.
    GKLinuxPlatform platform;
    GKInstallEngine engine(platform);
    engine.beginGroup();
    size_t selectedCount = 0;
    for (const PackageInfo& package : packages)
        selectedCount += package.selected ? 1 : 0;
    size_t done = 0;
    for (PackageInfo& package : packages)
    {
        if (!package.selected)
            continue;
        const std::string reason = installPackageFromFile(engine, platform, installerPath, package);
        if (!reason.empty())
        {
            // The group has to be closed on this path too; false stands for the failed outcome,
            // true below for the complete one. The mark goes into the caller's list, which is how
            // the closing messages find the package.
            engine.finishGroup(false);
            package.failed = true;
            return reason;
        }
        ++done;
        // The fraction is cut off: with three packages selected this prints 33, 66 and 100. The
        // divisor cannot be zero here, because the loop only gets this far for a selected package.
        std::printf("Installing...  (%d %%)\n", int(float(done) / float(selectedCount) * 100.0f));
    }
    engine.finishGroup(true);
    notice = engine.describeLeftBehind();
    return {};
}
} // namespace

int runScriptedInstaller(int argc, char** argv)
{
    // Help is looked for in a pass of its own, so it wins over a bad option before it and even
    // where it stands as another option's value.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    std::vector<std::pair<size_t, std::string>> installs;
    std::string vst2Folder;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        size_t index = 0;
        if (arg == "--install" || arg == "--install-to")
        {
            const int count = arg == "--install" ? 1 : 2;
            // All values must still lie within argv: for "--install-to 2" alone, i is 1, count is
            // 2 and argc is 3, so the folder is missing.
            if (i + count >= argc)
                return usageError(arg + " needs " +
                                  (count == 1 ? "a package number" : "a package number and a folder"));
            if (!parseIndex(argv[i + 1], index))
                return usageError(std::string("not a package number: ") + argv[i + 1]);
            // An empty folder stands for a plain --install and leaves the destination from the
            // model in place.
            installs.emplace_back(index, count == 2 ? std::string(argv[i + 2]) : std::string());
            i += count;
        }
        else if (arg == "--list")
            continue;
        else if (arg == "--vst2-folder")
        {
            if (i + 1 >= argc)
                return usageError("--vst2-folder needs a folder");
            vst2Folder = argv[++i];
        }
        else
            return usageError("unknown option: " + arg);
    }

    const std::string installerPath = gk::getInstallerPath();
    PackageList bundle;
    ComponentList model;
    const BundleResult result = bundle.readBundle(installerPath);
    int32_t code = int32_t(result);
    // The model sees the packages only after the whole bundle was read without an error; its own
    // nonzero code ends the run in the same way.
    if (result == BundleResult::Ok)
        code = model.setPackages(bundle.packages);
    if (code != 0)
    {
        printFailedStart(code);
        return report(kExitFailed, result != BundleResult::Ok ? describeBundleFailure(result, bundle)
                                                              : "the installer's packages name no product");
    }

    const std::string title = model.getTitleText();
    // Listing is what happens when no install option was given, so --list sets nothing while
    // parsing.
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
        // Numbers can be checked only now that the bundle is read. A bad one ends the run before
        // anything is installed, since the loop so far has only changed the selection in the
        // model.
        if (index >= count)
            return usageError("no package " + std::to_string(index) +
                              ": this installer carries packages 0 to " + std::to_string(count - 1));
        model.setSelected(index, true);
    }
    // Set before the list is copied from the model; the folders given with --install-to are
    // written onto the copy afterwards and so take precedence.
    if (!vst2Folder.empty())
        model.setVst2Folder(vst2Folder);
    PackageInfos packages = model.getPackages();
    for (const auto& [index, folder] : installs)
    {
        // When a package is named more than once, the last folder given counts, and a plain
        // --install does not clear an earlier one.
        if (!folder.empty())
            packages[index].destinationFolder = folder;
    }

    std::string notice;
    const std::string reason = installSelected(packages, installerPath, notice);
    // Brings the failure mark back into the model, whose list the loop below goes through.
    model.setPackages(packages);

    std::printf("Completing the %s\nSetup Wizard\n", title.c_str());
    for (const PackageInfo& package : model.getPackages())
    {
        if (package.selected && package.failed)
        {
            std::printf("Setup failed during installation of %s\n", package.caption.c_str());
            // installSelected stops at the first failure, so at most one package is marked and the
            // reason belongs to it.
            return report(kExitFailed, package.caption + ": " + reason + "; nothing was installed");
        }
    }
    std::printf("Setup has finished installing %s\non your computer.\n", title.c_str());
    if (!notice.empty())
        std::printf("Note: %s.\n", notice.c_str());
    return 0;
}
