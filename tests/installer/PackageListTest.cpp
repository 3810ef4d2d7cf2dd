/*
 * Checks how an installer file is taken apart, from the footer near its end to the bundle it
 * points at and the packages inside. The tests build a good file or package with the packer,
 * change chosen bytes and compare the outcome. Bundle tests go through files on disk and
 * PackageList, while package tests call the gk functions on bytes in memory. Changes that should
 * get past the digest must be followed by reseal(), or the digest check hides the rule being
 * tested.
 */
#include "GKBytes.h"
#include "GKPackageReader.h"
#include "InstallerTestSupport.h"
#include "PackageList.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace installer_test;

namespace
{
// One package starts with a folder node and the other has only a file, so the product name is
// derived in both ways. The backslash in the file's name places it inside the folder.
std::vector<PackPackage> twoPackages()
{
    return {makePackage(
                PackageFormat::VST3, PackagePlatform::Win64,
                {dirNode("Rerazozed ZEZI.vst3"), fileNode("Rerazozed ZEZI.vst3\\module.so", "module bytes")}),
            makePackage(PackageFormat::Documentation, PackagePlatform::None,
                        {fileNode("Rerazozed ZEZI Manual.pdf", "manual", 0x81A4)})};
}

// Works only when the footer forms the last 8 bytes: a 4-byte tag, then the big-endian bundle
// offset. The cast to uint32_t keeps an offset of 2 GiB or more from turning into a huge value
// through sign extension.
uint64_t bundleOffsetOf(const std::vector<uint8_t>& installer)
{
    return uint32_t(gk::readInt32BE(installer.data() + installer.size() - 4));
}

// Overwrites four bytes in place and leaves the digest as it was. The caller must keep at + 4
// within the vector.
void patchInt(std::vector<uint8_t>& bytes, uint64_t at, int32_t value)
{
    gk::writeInt32BE(bytes.data() + at, value);
}

bool valid(const std::vector<uint8_t>& package)
{
    return gk::validatePackage(package.data(), package.size());
}

BundleResult readFile(const std::string& path, PackageList* list = nullptr)
{
    PackageList local;
    return (list != nullptr ? *list : local).readBundle(path);
}
} // namespace

TEST(PackageList, ReadsAPackerBuiltBundle)
{
    TempFolder folder;
    const auto packages = twoPackages();
    const std::string path = writeInstaller(folder, packages);
    PackageList list;
    ASSERT_EQ(list.readBundle(path), BundleResult::Ok);
    ASSERT_EQ(list.packages.size(), 2u);

    const auto installer = readBytes(path);
    const uint64_t bundle = bundleOffsetOf(installer);
    // Offsets count from the start of the file. The bundle header takes 16 bytes and the packages
    // follow it without gaps.
    EXPECT_EQ(uint64_t(list.packages[0].offset), bundle + 16);
    EXPECT_EQ(list.packages[0].size, int64_t(packageBytes(packages[0]).size()));
    EXPECT_EQ(list.packages[1].offset, list.packages[0].offset + list.packages[0].size);
    EXPECT_EQ(list.packages[0].format, PackageFormat::VST3);
    EXPECT_EQ(list.packages[0].platform, PackagePlatform::Win64);
    EXPECT_EQ(list.packages[0].productName, "Rerazozed ZEZI");
    EXPECT_EQ(list.packages[0].versionMinor, 3);
    EXPECT_EQ(list.packages[1].productName, "Rerazozed ZEZI");
    EXPECT_EQ(list.packages[1].format, PackageFormat::Documentation);
    // Small programs are padded so that the footer search, which needs a MiB, finds the payload.
    EXPECT_EQ(installer.size(), 1048576u);
}

TEST(PackageList, EveryBundleResultFromAFixture)
{
    TempFolder folder;
    const std::string good = writeInstaller(folder, twoPackages());
    const std::vector<uint8_t> bytes = readBytes(good);
    const uint64_t bundle = bundleOffsetOf(bytes);
    const uint64_t firstPackage = bundle + 16;

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        BundleResult expected;
    };
    // The cases follow the order of reading: footer, bundle header, tag, count, packages. An
    // offset of size - 10 leaves 10 bytes where the header needs 16. A count of 2048 is still
    // allowed, so that case fails only when no third package is found, while 2049 is refused
    // outright. The package changes aren't resealed, so the tampered bytes no longer match the
    // digest.
    const std::vector<Case> cases = {
        {"intact", [](auto&) {}, BundleResult::Ok},
        {"footer tag gone", [](auto& b) { b[b.size() - 8] = 'x'; }, BundleResult::NoFooter},
        {"bundle header cut off", [](auto& b) { patchInt(b, b.size() - 4, int32_t(b.size() - 10)); },
         BundleResult::HeaderUnreadable},
        {"bundle offset past the end", [](auto& b) { patchInt(b, b.size() - 4, int32_t(0xFFFFFFF0)); },
         BundleResult::HeaderUnreadable},
        {"wrong bundle tag", [&](auto& b) { b[bundle + 3] = 'x'; }, BundleResult::WrongTag},
        {"wrong tag with a valid count", [&](auto& b) { std::memcpy(&b[bundle], "gkpk", 4); },
         BundleResult::WrongTag},
        {"count 2049", [&](auto& b) { patchInt(b, bundle + 8, 2049); }, BundleResult::TooManyPackages},
        {"negative count", [&](auto& b) { patchInt(b, bundle + 8, -1); }, BundleResult::TooManyPackages},
        {"count 0", [&](auto& b) { patchInt(b, bundle + 8, 0); }, BundleResult::NoPackages},
        {"count 2048 with two packages", [&](auto& b) { patchInt(b, bundle + 8, 2048); },
         BundleResult::BadPackage},
        {"package size 0", [&](auto& b) { patchInt(b, firstPackage + 32, 0); }, BundleResult::BadPackage},
        {"negative package size", [&](auto& b) { patchInt(b, firstPackage + 32, -52); },
         BundleResult::BadPackage},
        {"package size past the file", [&](auto& b) { patchInt(b, firstPackage + 32, 0x7FFFFFFF); },
         BundleResult::BadPackage},
        {"tampered node byte", [&](auto& b) { b[firstPackage + 80] ^= 1; }, BundleResult::BadPackage},
        {"tampered digest", [&](auto& b) { b[firstPackage + 4] ^= 0x80; }, BundleResult::BadPackage},
    };
    for (const Case& c : cases)
    {
        // Each case starts from the intact bytes, so changes don't add up.
        std::vector<uint8_t> changed = bytes;
        c.change(changed);
        const std::string path = folder / "changed";
        writeBytes(path, changed);
        PackageList list;
        EXPECT_EQ(readFile(path, &list), c.expected) << c.what;
        // Failures before the first package must leave the list empty. After BadPackage, nothing
        // is claimed about its contents, since good packages may come before the bad one.
        if (c.expected != BundleResult::Ok && c.expected != BundleResult::BadPackage)
        {
            EXPECT_TRUE(list.packages.empty()) << c.what;
        }
    }

    // A bundle without packages, straight from the packer.
    EXPECT_EQ(readFile(writeInstaller(folder, {}, "empty")), BundleResult::NoPackages);
    // A file that can't be opened is reported like one without a footer.
    EXPECT_EQ(readFile(folder / "missing"), BundleResult::NoFooter);
    EXPECT_EQ(readFile(""), BundleResult::NoFooter);
}

TEST(PackageList, FooterSearchCoversTheLastMiBOnly)
{
    TempFolder folder;
    const std::vector<uint8_t> installer = readBytes(writeInstaller(folder, twoPackages()));
    const uint64_t bundle = bundleOffsetOf(installer);
    // The footer is cut off here so that fileWith can place it apart from the payload.
    const std::vector<uint8_t> payload(installer.begin() + int64_t(bundle), installer.end() - 8);
    const std::vector<uint8_t> footer(installer.end() - 8, installer.end());

    // Lays the payload at 1000 and the footer at the given distance from the end of a file.
    auto fileWith = [&](uint64_t fileSize, uint64_t footerFromEnd)
    {
        std::vector<uint8_t> file(fileSize, 0);
        std::copy(payload.begin(), payload.end(), file.begin() + 1000);
        std::copy(footer.begin(), footer.end(), file.end() - int64_t(footerFromEnd));
        // The copied footer still holds the old bundle offset, so it is pointed at the payload's
        // new place.
        patchInt(file, file.size() - footerFromEnd + 4, 1000);
        return file;
    };
    const uint64_t mib = 1048576;
    struct Case
    {
        const char* what;
        uint64_t fileSize, footerFromEnd;
        bool found;
    };
    // The distances follow 4096-byte windows that step back by 4089 bytes, overlapping by 7 so
    // that an 8-byte footer split by one window lies whole in the next. The third case is 16360
    // bytes from the end: the window starting 20452 from the end sees only its first 4 bytes, but
    // the one starting at 16363 holds it all. The deepest window starts 4096 + 4089 * 255 =
    // 1046791 bytes from the end.
    const Case cases[] = {
        {"at the end", 2 * mib, 8, true},
        {"behind 6.8 KB of signing data", 2 * mib, 6800, true},
        {"in the last 7 bytes of a window", 2 * mib, 4096 + 4089 * 4 - 4092, true},
        {"deepest window", 2 * mib, 4096 + 4089 * 255, true},
        {"just beyond the last window", 2 * mib, 4096 + 4089 * 255 + 4090, false},
        {"file of exactly one MiB", mib, 8, true},
        {"file shorter than a MiB", mib - 1, 8, false},
        {"file shorter than a window", 4000, 8, false},
    };
    for (const Case& c : cases)
    {
        const std::string path = folder / "search";
        writeBytes(path, fileWith(c.fileSize, c.footerFromEnd));
        uint64_t offset = 0;
        EXPECT_EQ(gk::findBundleOffset(path, offset), c.found) << c.what;
        if (c.found)
        {
            EXPECT_EQ(offset, 1000u) << c.what;
            EXPECT_EQ(readFile(path), BundleResult::Ok) << c.what;
        }
    }

    // Two footers in the last window: the one nearer the front wins.
    std::vector<uint8_t> file = fileWith(2 * mib, 8);
    // Both footers, 3000 and 8 bytes from the end, lie in the last 4096 bytes. No bundle exists at
    // 777, so only the search is tested, not reading.
    std::copy(footer.begin(), footer.end(), file.end() - 3000);
    patchInt(file, file.size() - 3000 + 4, 777);
    const std::string path = folder / "two";
    writeBytes(path, file);
    uint64_t offset = 0;
    ASSERT_TRUE(gk::findBundleOffset(path, offset));
    EXPECT_EQ(offset, 777u);
}

TEST(ValidatePackage, AnyChangedByteIsRefused)
{
    const auto package = packageBytes(twoPackages()[0]);
    ASSERT_TRUE(valid(package));
    // The digest covers the bytes from 20 on, and a change to the digest itself breaks the match.
    // The tag in bytes 0 to 3 lies outside it and needs its own check.
    for (size_t i = 0; i < package.size(); ++i)
    {
        std::vector<uint8_t> changed = package;
        changed[i] ^= 0x01;
        EXPECT_FALSE(valid(changed)) << "byte " << i;
    }
    std::vector<uint8_t> longer = package;
    // The stored size must equal the length passed in, so one byte more or less is refused.
    longer.push_back(0);
    EXPECT_FALSE(valid(longer));
    EXPECT_FALSE(gk::validatePackage(package.data(), package.size() - 1));
    EXPECT_FALSE(gk::validatePackage(nullptr, package.size()));
}

TEST(ValidatePackage, StructureChecksBehindACorrectDigest)
{
    // node at 60: tag, size, type, attributes, name length, then the name
    const auto base = packageBytes(makePackage(PackageFormat::VST3, PackagePlatform::Win64,
                                               {fileNode("module.so", std::string(40, 'm'))}));
    const int32_t nodeSize = gk::readInt32BE(base.data() + 64);
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        bool valid;
    };
    // The archive tag is at 52, the node count at 56 and the first node at 60. "module.so" with
    // its closing zero takes 10 bytes after the node's 20-byte header, so a node size of 29 is one
    // too small. The node is the last thing in the package, so one byte more runs past the end. A
    // count of 0 or less passes because no node is looked at. With version 2 at offset 20, the
    // field at 64 is read as a header length instead of a node size.
    const std::vector<Case> cases = {
        {"resealed unchanged", [](auto&) {}, true},
        {"archive tag", [](auto& b) { b[55] = 'x'; }, false},
        {"node tag", [](auto& b) { b[63] = 'x'; }, false},
        {"node count 0 skips the nodes", [](auto& b) { patchInt(b, 56, 0); }, true},
        {"negative node count", [](auto& b) { patchInt(b, 56, -3); }, true},
        {"more nodes than stored", [](auto& b) { patchInt(b, 56, 2); }, false},
        {"node size below header and name", [](auto& b) { patchInt(b, 64, 20 + 9); }, false},
        {"negative node size", [](auto& b) { patchInt(b, 64, -20); }, false},
        {"node past the end", [&](auto& b) { patchInt(b, 64, nodeSize + 1); }, false},
        {"name length 0", [](auto& b) { patchInt(b, 76, 0); }, false},
        {"negative name length", [](auto& b) { patchInt(b, 76, -5); }, false},
        {"huge name length", [](auto& b) { patchInt(b, 76, 0x7FFFFFFF); }, false},
        {"name without its zero", [](auto& b) { b[80 + 9] = 'x'; }, false},
        {"version 2 with a negative header length", [](auto& b) { patchInt(b, 20, 2), patchInt(b, 64, -60); },
         false},
        {"version 2 with a header length past the end",
         [](auto& b) { patchInt(b, 20, 2), patchInt(b, 64, 1 << 30); }, false},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> changed = base;
        c.change(changed);
        // Renews the size and digest after the change, so a refusal comes from the structure
        // checks.
        reseal(changed);
        EXPECT_EQ(valid(changed), c.valid) << c.what;
    }

    // The smallest package that passes: the two tags, a size and a digest, with zeros elsewhere.
    // The zero at 56 is the node count, so there is no node to take a product name from.
    std::vector<uint8_t> tiny(96, 0);
    std::memcpy(tiny.data(), "gkpk", 4);
    patchInt(tiny, 32, 96);
    std::memcpy(tiny.data() + 52, "gkar", 4);
    reseal(tiny);
    EXPECT_FALSE(valid(tiny)) << "96 bytes are always too few";
    tiny.push_back(0);
    patchInt(tiny, 32, 97);
    // Needed again because the added byte changes both the size and the digest.
    reseal(tiny);
    EXPECT_TRUE(valid(tiny)) << "97 bytes with an empty archive";
    EXPECT_EQ(gk::parsePackageHeader(tiny.data(), tiny.size()).productName, "");
}

TEST(ValidatePackage, VersionTwoHeaderPutsTheArchiveAt68)
{
    PackPackage package = makePackage(PackageFormat::AAX, PackagePlatform::Win,
                                      {dirNode("Rerazozed ZEZI.aaxplugin"), fileNode("a.txt", "text")});
    package.headerVersion = 2;
    const auto bytes = packageBytes(package);
    // The longer header moves the archive tag 16 bytes back from its place at 52, and the product
    // name must still be found behind it.
    EXPECT_EQ(std::string(bytes.begin() + 68, bytes.begin() + 72), "gkar");
    EXPECT_TRUE(valid(bytes));
    const PackageInfo info = gk::parsePackageHeader(bytes.data(), bytes.size());
    EXPECT_EQ(info.productName, "Rerazozed ZEZI");
    EXPECT_EQ(info.format, PackageFormat::AAX);
    EXPECT_EQ(info.platform, PackagePlatform::Win);
}

TEST(ParsePackageHeader, ProductNameFromTheFirstFolderOrFile)
{
    struct Case
    {
        std::vector<PackNode> nodes;
        const char* expected;
    };
    // Scripts are passed over, and the first folder or file decides, so "x Manual.pdf" after a
    // folder has no say. The extension is dropped. In file names, a manual word in English or
    // German is cut off with what follows it: "Rerazozed ZEZI Anleitung.v2.pdf" gives "Rerazozed
    // ZEZI". A folder keeps such a word, as "Docs Manual" shows. With only scripts, the name is
    // empty.
    const std::vector<Case> cases = {
        {{dirNode("Rerazozed ZEZI.aaxplugin"), fileNode("x Manual.pdf", "x")}, "Rerazozed ZEZI"},
        {{fileNode("Rerazozed ZEZI Manual.pdf", "x")}, "Rerazozed ZEZI"},
        {{fileNode("Rerazozed ZEZI Handbuch.pdf", "x")}, "Rerazozed ZEZI"},
        {{fileNode("Rerazozed ZEZI Anleitung.v2.pdf", "x")}, "Rerazozed ZEZI"},
        {{dirNode("Docs Manual")}, "Docs Manual"},
        {{dirNode("Rerazozed ZEZI")}, "Rerazozed ZEZI"},
        {{scriptNode(NodeType::PreInstallScript, "setup.sh", "true"), fileNode("Tool.so", "x")}, "Tool"},
        {{scriptNode(NodeType::PostInstallScript, "only.sh", "true")}, ""},
    };
    for (const Case& c : cases)
    {
        const auto bytes =
            packageBytes(makePackage(PackageFormat::Documentation, PackagePlatform::None, c.nodes));
        EXPECT_EQ(gk::parsePackageHeader(bytes.data(), bytes.size()).productName, c.expected);
    }
}
