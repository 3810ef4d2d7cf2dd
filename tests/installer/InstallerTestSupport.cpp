/*
 * Gives the installer tests their scratch folders, file access, package builders and a platform
 * whose surroundings they control. Node helpers feed makePackage(), whose result goes to
 * packageBytes() for the bare package bytes or to writeInstaller() for a complete file on disk.
 * snapshotTree() records a folder so that a test can compare it before and after a run, and
 * RecordingPlatform notes requests before it answers them or passes them on.
 */
#include "InstallerTestSupport.h"

#include "GKBytes.h"
#include "GKMD5.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace installer_test
{
TempFolder::TempFolder()
{
    const char* base = std::getenv("ZEZI_TEST_TMP");
    fs::path parent = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, so a fixed name is used.
    std::string name =
        info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "installer";
    for (char& c : name)
    {
        // Names of parameterized tests contain slashes, which would otherwise create nested
        // folders.
        if (c == '/')
            c = '_';
    }
    fs::create_directories(parent);
    std::random_device random;
    root = parent / ("inst-" + name + "-" + std::to_string(random()));
    fs::remove_all(root);
    fs::create_directories(root);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Tests may leave folders without write permission behind.
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

std::map<std::string, std::string> snapshotTree(const std::string& root)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root, error))
    {
        const fs::path& path = entry.path();
        // The link itself is examined, not its target, so a dangling link is recorded too. The
        // mode is stored as a decimal number: 0644 appears as 420.
        const auto status = fs::symlink_status(path);
        const std::string mode = std::to_string(int(status.permissions()));
        std::string& item = tree[path.lexically_relative(root).string()];
        if (fs::is_symlink(status))
            item = "link " + fs::read_symlink(path).string();
        else if (fs::is_directory(status))
            item = "folder " + mode;
        else
            item = "file " + mode + " " + readText(path.string());
    }
    return tree;
}

GKData toData(const std::vector<uint8_t>& bytes)
{
    GKData data;
    // An empty vector leaves the GKData as constructed, with no resize or copy.
    if (!bytes.empty())
    {
        data.resize(bytes.size(), false);
        std::memcpy(data.getData(), bytes.data(), bytes.size());
    }
    return data;
}

GKData toData(const std::string& text)
{
    return toData(bytesOf(text));
}

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A file that can't be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::string& path)
{
    const auto bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

PackNode fileNode(const std::string& name, const std::string& contents, uint32_t attributes)
{
    return PackNode{NodeType::File, attributes, name, bytesOf(contents)};
}

PackNode dirNode(const std::string& name, uint32_t attributes)
{
    return PackNode{NodeType::Directory, attributes, name, {}};
}

PackNode scriptNode(NodeType type, const std::string& name, const std::string& contents)
{
    return PackNode{type, 0x80, name, bytesOf(contents)};
}

PackPackage makePackage(PackageFormat format, PackagePlatform platform, std::vector<PackNode> nodes)
{
    PackPackage package;
    package.format = format;
    package.platform = platform;
    package.version = {1, 3, 0, 0};
    package.nodes = std::move(nodes);
    return package;
}

std::vector<uint8_t> packageBytes(const PackPackage& package)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(PayloadWriter::buildPackage(package, bytes, error)) << error;
    return bytes;
}

// The size must be written before the digest, because the digest covers the bytes from 20 on and
// the size sits at 32. For a 97-byte package it covers 77 bytes. Anything under 36 bytes has no
// complete size field and is left alone.
void reseal(std::vector<uint8_t>& package)
{
    if (package.size() < 36)
        return;
    gk::writeInt32BE(package.data() + 32, int32_t(package.size()));
    GKMD5::Digest digest;
    if (GKMD5::compute(package.data() + 20, package.size() - 20, digest))
        std::memcpy(package.data() + 4, digest.data(), 16);
}

std::string writeInstaller(const TempFolder& folder, const std::vector<PackPackage>& packages,
                           const std::string& name)
{
    PayloadWriter writer;
    for (const PackPackage& package : packages)
        writer.addPackage(package);
    std::vector<uint8_t> image(3000, 0x90);
    // The literal is split because 'E' is a hex digit and would be read as part of the \x7f
    // escape.
    std::memcpy(image.data(),
                "\x7f"
                "ELF",
                4);
    std::vector<uint8_t> installer;
    std::string error;
    EXPECT_TRUE(writer.buildInstaller(image, installer, error)) << error;
    const std::string path = folder / name;
    writeBytes(path, installer);
    return path;
}

// Answers from the map alone, so the variables of the process running the tests don't show
// through. An unset name gives an empty string.
std::string RecordingPlatform::getEnvironment(const std::string& name) const
{
    const auto it = environment.find(name);
    return it != environment.end() ? it->second : std::string();
}

std::string RecordingPlatform::getDestinationFolder(int format, int kind,
                                                    const std::string& productName) const
{
    // Recorded before the lookup, so requests answered by the Linux table are listed as well.
    destinationRequests.emplace_back(format, kind);
    const auto it = destinations.find({format, kind});
    return it != destinations.end() ? it->second
                                    : GKLinuxPlatform::getDestinationFolder(format, kind, productName);
}

bool RecordingPlatform::runScript(const std::string& scriptPath, const std::string& workingFolder)
{
    // The contents are read before the script runs, so the record holds even if the file is
    // changed or deleted later. A run refused for lack of a shell is recorded too.
    scripts.push_back({scriptPath, workingFolder, readText(scriptPath)});
    if (!shellAvailable)
        return false;
    return GKLinuxPlatform::runScript(scriptPath, workingFolder);
}
} // namespace installer_test
