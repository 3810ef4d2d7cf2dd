// zezi-pack: appends an installer payload built from files and folders to an executable.
#include "PayloadSource.h"
#include "PayloadWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// The names and number ranges here repeat the maps and limits used in main and have to change
// together with them.
const char* const kUsage =
    "usage: zezi-pack --exe FILE --output FILE\n"
    "                 (--package FORMAT PLATFORM [--version A.B.C] [--header-version N]\n"
    "                  [--add PATH] [--add-as PATH NAME] [--pre-script FILE] [--post-script FILE])...\n"
    "  FORMAT:   gk au aax vst2 vst3 mr docs data, or its number 0..7\n"
    "  PLATFORM: none macos win win64 win32 venueaax linux, or its number -1..5\n"
    "  NAME:     the entry's path inside the package, folders separated by '/'\n";

// Looks the text up as a name first, then reads it as a decimal number from low to high. For
// platforms both "win64" and "2" give 2. On failure code is left unchanged.
bool parseCode(const std::string& text, const std::map<std::string, int>& names, int low, int high, int& code)
{
    if (const auto it = names.find(text); it != names.end())
    {
        code = it->second;
        return true;
    }
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test because strtol would return 0 with end at the terminator. The
    // range is checked while the value is still a long, before it is narrowed.
    if (text.empty() || *end != '\0' || value < low || value > high)
        return false;
    code = int(value);
    return true;
}

bool parseVersion(const std::string& text, std::array<int32_t, 4>& version)
{
    int a = 0, b = 0, c = 0, used = 0;
    // %n stores how many characters were read and does not count as a conversion, hence 3. "1.2.3"
    // uses 5 of 5 characters and passes; "1.2.3b" uses 5 of 6 and is refused.
    if (std::sscanf(text.c_str(), "%d.%d.%d%n", &a, &b, &c, &used) != 3 || size_t(used) != text.size() ||
        a < 0 || b < 0 || c < 0)
        return false;
    version = {a, b, c, 0};
    return true;
}

// Returns the exit status, so callers can report and leave main in one statement.
int fail(const std::string& message)
{
    std::fprintf(stderr, "zezi-pack: %s\n", message.c_str());
    return 1;
}
} // namespace

// Reads the arguments from left to right. Package options apply to the latest --package, which
// current points to, and nothing is written until all arguments have been accepted.
int main(int argc, char** argv)
{
    // These numbers are cast straight to PackageFormat, and those below to PackagePlatform, so
    // they must equal the enumerators' values.
    static const std::map<std::string, int> formats{{"gk", 0},   {"au", 1}, {"aax", 2},  {"vst2", 3},
                                                    {"vst3", 4}, {"mr", 5}, {"docs", 6}, {"data", 7}};
    static const std::map<std::string, int> platforms{
        {"none", -1}, {"macos", 0}, {"win", 1}, {"win64", 2}, {"win32", 3}, {"venueaax", 4}, {"linux", 5}};
    std::vector<PackPackage> packages;
    PackPackage* current = nullptr;
    std::string exe, output, error;
    std::array<int32_t, 4> version{1, 0, 0, 0};

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto needs = [&](int count)
        {
            // With argc 3 and the option at index 2, needs(1) tests 3 < 3 and fails, which keeps
            // the argv reads in bounds.
            return i + count < argc;
        };
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--exe" && needs(1))
            exe = argv[++i];
        else if (arg == "--output" && needs(1))
            output = argv[++i];
        else if (arg == "--package" && needs(2))
        {
            PackPackage package;
            int format = 0, platform = 0;
            if (!parseCode(argv[i + 1], formats, 0, 7, format) ||
                !parseCode(argv[i + 2], platforms, -1, 5, platform))
                return fail(std::string("unknown format or platform: ") + argv[i + 1] + " " + argv[i + 2]);
            package.format = PackageFormat(format);
            package.platform = PackagePlatform(platform);
            package.version = version;
            packages.push_back(std::move(package));
            // Taken anew after each push_back, since growth can move the packages and leave the
            // old pointer dangling.
            current = &packages.back();
            i += 2;
        }
        else if (arg == "--version" && needs(1))
        {
            // The index moves on inside the call, so argv[i] in the message is the refused value.
            if (!parseVersion(argv[++i], version))
                return fail(std::string("bad version: ") + argv[i]);
            // The version is also kept for later packages: one given before the first --package
            // becomes their default, and each new one replaces it from there on.
            if (current != nullptr)
                current->version = version;
        }
        else if (current == nullptr && arg.rfind("--", 0) == 0 && arg != "--exe" && arg != "--output")
            return fail(arg + " needs a --package before it");
        else if (arg == "--header-version" && needs(1))
            current->headerVersion = std::atoi(argv[++i]);
        else if (arg == "--add" && needs(1))
        {
            const std::string path = argv[++i];
            std::string name = path;
            // "build/docs/" becomes "build/docs" and then "docs". Without this the part after the
            // last slash would be empty. A name with no slash stays whole, because npos + 1 is 0.
            while (name.size() > 1 && name.back() == '/')
                name.pop_back();
            name = name.substr(name.rfind('/') + 1);
            if (!PayloadSource::addPath(*current, path, name, error))
                return fail(error);
        }
        else if (arg == "--add-as" && needs(2))
        {
            // The name is passed on unchanged, so unlike --add it can place the entry inside
            // folders.
            if (!PayloadSource::addPath(*current, argv[i + 1], argv[i + 2], error))
                return fail(error);
            i += 2;
        }
        else if ((arg == "--pre-script" || arg == "--post-script") && needs(1))
        {
            const NodeType type =
                arg == "--pre-script" ? NodeType::PreInstallScript : NodeType::PostInstallScript;
            if (!PayloadSource::addScript(*current, type, argv[++i], error))
                return fail(error);
        }
        else
        {
            std::fputs(kUsage, stderr);
            return fail("unexpected argument: " + arg);
        }
    }
    // Tested after the loop so that --exe and --output may stand anywhere among the arguments.
    if (exe.empty() || output.empty() || packages.empty())
    {
        std::fputs(kUsage, stderr);
        return fail("needs --exe, --output and at least one --package");
    }
    PayloadWriter writer;
    // Keeps the command line's order, which becomes the order in the bundle. The packages are
    // moved from here, so current must not be used afterwards.
    for (PackPackage& package : packages)
        writer.addPackage(std::move(package));
    if (!writer.writeInstaller(exe, output, error))
        return fail(error);
    return 0;
}
