/*
 * Puts a container of packages behind a copy of an executable to make an installer. writeInstaller
 * loads the executable, buildInstaller joins the bytes that buildPackage returns for each package
 * into one bundle, and an eight-byte footer at the very end records where that bundle starts.
 * Container integers go through a big-endian helper, while the executable's own header is read and
 * patched in little-endian order. Sizes and digests are filled in after the content they describe,
 * so the order of steps matters. Failures return false with a text in error.
 */
#include "PayloadWriter.h"

#include "GKBytes.h"
#include "GKData.h"
#include "GKLZCodec.h"
#include "GKMD5.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
void appendInt32(std::vector<uint8_t>& out, int32_t value)
{
    const size_t at = out.size();
    out.resize(at + 4);
    gk::writeInt32BE(out.data() + at, value);
}

void appendTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}

// Goes from the highest address down, so the bytes 34 12 give 0x1234. There is no bounds check:
// callers must know that at + count lies within bytes.
uint64_t readLE(const std::vector<uint8_t>& bytes, size_t at, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + size_t(i)];
    return value;
}

void writeLE64(std::vector<uint8_t>& bytes, size_t at, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// The system reads a program's interpreter name from the file before it commits to running it, but
// maps the rest and faults on whatever is missing only afterwards. With a copy of the name at the very
// end of the image, a file cut anywhere inside the program fails to start with an error instead of
// crashing as it loads. The loader itself reads the name from memory, which keeps the original.
void moveInterpreterNameToEnd(std::vector<uint8_t>& image)
{
    constexpr uint32_t kInterpreterSegment = 3;
    constexpr size_t kHeaderSize = 64;
    constexpr size_t kSegmentEntrySize = 56;
    // 64-bit little-endian images only; anything else is left as it is.
    if (image.size() < kHeaderSize ||
        std::memcmp(image.data(),
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        image[4] != 2 || image[5] != 1)
        return;
    // Offset, entry size and entry count of the ELF program header table.
    const uint64_t table = readLE(image, 0x20, 8);
    const uint64_t entrySize = readLE(image, 0x36, 2);
    const uint64_t entries = readLE(image, 0x38, 2);
    // The offset is tested first because the subtraction would wrap if the table began beyond the
    // end. Both factors come from 16-bit fields, so their product cannot overflow 64 bits.
    if (entrySize < kSegmentEntrySize || table > image.size() || entries * entrySize > image.size() - table)
        return;
    for (uint64_t i = 0; i < entries; ++i)
    {
        const size_t entry = size_t(table + i * entrySize);
        if (readLE(image, entry, 4) != kInterpreterSegment)
            continue;
        const uint64_t offset = readLE(image, entry + 8, 8);
        const uint64_t length = readLE(image, entry + 32, 8);
        if (offset > image.size() || length > image.size() - offset)
            return;
        const size_t copyAt = image.size();
        image.insert(image.end(), image.begin() + std::ptrdiff_t(offset),
                     image.begin() + std::ptrdiff_t(offset + length));
        // Only the file offset is redirected. The entry's memory address and sizes stay as they
        // were, and so do the original name bytes.
        writeLE64(image, entry + 8, copyAt);
        return;
    }
}

bool encodeBlock(const std::vector<uint8_t>& data, std::vector<uint8_t>& block)
{
    GKData input;
    // Empty data skips the copy but still goes through the encoder, so an empty file also carries
    // the block the codec makes for it.
    if (!data.empty())
    {
        input.resize(data.size(), false);
        std::memcpy(input.getData(), data.data(), data.size());
    }
    GKData output;
    if (!GKLZCodec().encode(&input, &output, nullptr, nullptr, 0.0f))
        return false;
    block.assign(output.getData(), output.getData() + output.getSize());
    return true;
}
} // namespace

bool PayloadWriter::buildPackage(const PackPackage& package, std::vector<uint8_t>& out, std::string& error)
{
    const bool longHeader = package.headerVersion >= 2;
    // Later patches use fixed offsets from the start of out, so old content has to go first.
    out.clear();
    appendTag(out, "gkpk");
    out.resize(20, 0); // digest, filled in last
    appendInt32(out, package.headerVersion);
    appendInt32(out, int32_t(package.format));
    appendInt32(out, int32_t(package.platform));
    appendInt32(out, 0); // package size, filled in last
    for (const int32_t v : package.version)
        appendInt32(out, v);
    if (longHeader)
    {
        // The four version numbers end at byte 52; zeros fill the gap up to the length field.
        out.resize(64, 0);
        appendInt32(out, 68);
    }

    appendTag(out, "gkar");
    appendInt32(out, int32_t(package.nodes.size()));
    for (const PackNode& node : package.nodes)
    {
        std::vector<uint8_t> block;
        const bool hasBlock = node.type != NodeType::Directory;
        if (hasBlock && !encodeBlock(node.data, block))
        {
            error = "cannot compress " + node.name;
            return false;
        }
        const uint64_t nameLength = node.name.size() + 1;
        // Five four-byte fields including the tag, then the name with its terminating zero, then
        // the block. A directory named "docs" gives 20 + 5 + 0 = 25. The sum is 64-bit so that the
        // limit is tested before narrowing.
        const uint64_t nodeSize = 20 + nameLength + block.size();
        if (nodeSize > uint64_t(INT32_MAX))
        {
            error = "entry too large for the container: " + node.name;
            return false;
        }
        appendTag(out, "gknd");
        appendInt32(out, int32_t(nodeSize));
        appendInt32(out, int32_t(node.type));
        appendInt32(out, int32_t(node.attributes));
        appendInt32(out, int32_t(nameLength));
        out.insert(out.end(), node.name.begin(), node.name.end());
        out.push_back(0);
        out.insert(out.end(), block.begin(), block.end());
    }

    if (out.size() > uint64_t(INT32_MAX))
    {
        error = "package too large for the container";
        return false;
    }
    // Must come before the digest, which covers everything from byte 20 on and so includes this
    // field.
    gk::writeInt32BE(out.data() + 32, int32_t(out.size()));
    GKMD5::Digest digest;
    if (!GKMD5::compute(out.data() + 20, out.size() - 20, digest))
    {
        error = "digest failed";
        return false;
    }
    std::memcpy(out.data() + 4, digest.data(), digest.size());
    return true;
}

bool PayloadWriter::buildInstaller(const std::vector<uint8_t>& executable, std::vector<uint8_t>& out,
                                   std::string& error) const
{
    // Patched before any offset is computed, because the patch can lengthen the program.
    std::vector<uint8_t> program = executable;
    moveInterpreterNameToEnd(program);

    std::vector<uint8_t> bundle;
    appendTag(bundle, "gkbd");
    appendInt32(bundle, 0);
    appendInt32(bundle, int32_t(packages.size()));
    appendInt32(bundle, 0);
    for (const PackPackage& package : packages)
    {
        // Each package gets its own buffer because buildPackage clears its output and patches at
        // offsets counted from 0.
        std::vector<uint8_t> bytes;
        if (!buildPackage(package, bytes, error))
            return false;
        bundle.insert(bundle.end(), bytes.begin(), bytes.end());
    }

    // The reader only searches the last MiB of a file of at least a MiB.
    const uint64_t unpadded = program.size() + bundle.size() + 8;
    // A program of 600000 bytes and a bundle of 1000 make 601008 unpadded, so padding is 447568
    // and the bundle starts at 1047568. The bundle and the footer then end exactly at 1048576.
    const uint64_t padding = unpadded < kMinimumInstallerSize ? kMinimumInstallerSize - unpadded : 0;
    const uint64_t bundleOffset = program.size() + padding;
    if (bundleOffset > UINT32_MAX)
    {
        error = "executable too large for the footer's offset";
        return false;
    }

    // First change to out, after the last check, so a failed build leaves the caller's buffer as
    // it was.
    out = std::move(program);
    out.resize(size_t(bundleOffset), 0);
    out.insert(out.end(), bundle.begin(), bundle.end());
    appendTag(out, "gkft");
    // The cast through uint32_t keeps the bit pattern, so offsets of 2 GiB and more still fit the
    // four bytes.
    appendInt32(out, int32_t(uint32_t(bundleOffset)));
    return true;
}

bool PayloadWriter::writeInstaller(const std::string& executablePath, const std::string& outputPath,
                                   std::string& error) const
{
    std::ifstream in(executablePath, std::ios::binary);
    if (!in)
    {
        error = "cannot read " + executablePath;
        return false;
    }
    const std::vector<uint8_t> executable((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // Built completely in memory before the output is opened and truncated, so a failed build
    // leaves an existing output file alone.
    std::vector<uint8_t> installer;
    if (!buildInstaller(executable, installer, error))
        return false;
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(installer.data()), std::streamsize(installer.size()));
    // Closing flushes buffered bytes, so the one test below covers a failed open, write or flush.
    out.close();
    if (!out)
    {
        error = "cannot write " + outputPath;
        return false;
    }
    // The installer runs like the program it was made from.
    std::error_code ignored;
    std::filesystem::permissions(outputPath, std::filesystem::status(executablePath, ignored).permissions(),
                                 ignored);
    return true;
}
