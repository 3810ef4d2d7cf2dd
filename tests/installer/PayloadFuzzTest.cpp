// Bounded random mutation of packer-built payloads: the reader, the codec and the engine must refuse
// or accept each mutant cleanly, and nothing may land outside the destination.
#include "GKBytes.h"
#include "GKInstallEngine.h"
#include "GKLZCodec.h"
#include "GKPackageReader.h"
#include "InstallerTestSupport.h"
#include "PackageList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace installer_test;

namespace
{
// A fixed default makes every run repeat the same mutants, and the environment variable replays or
// varies them. The value is read as decimal, so text that isn't a number gives 0. The three tests
// add 0, 1 and 2 to it, which gives each its own random stream.
uint32_t fuzzSeed()
{
    const char* seed = std::getenv("ZEZI_FUZZ_SEED");
    return seed != nullptr ? uint32_t(std::strtoul(seed, nullptr, 10)) : 20240613u;
}

class Mutator
{
public:
    explicit Mutator(uint32_t seed) : random(seed) {}

    // Works on a copy, so the caller's seed bytes stay intact for the next mutant. One to four
    // edits are stacked, and the loop ends early once an edit leaves nothing. The result may be
    // empty or, when edits cancel out, equal to the input.
    std::vector<uint8_t> mutate(const std::vector<uint8_t>& input)
    {
        std::vector<uint8_t> bytes = input;
        const int steps = 1 + int(random() % 4);
        for (int i = 0; i < steps && !bytes.empty(); ++i)
        {
            // The loop condition keeps the size above zero here, so the modulo is defined and the
            // position is inside the buffer.
            const size_t at = random() % bytes.size();
            switch (random() % 6)
            {
            case 0:
                bytes[at] ^= uint8_t(1u << (random() % 8));
                break;
            case 1:
                // Mixes the edges of signed and unsigned bytes with characters that have a meaning
                // in paths, so that node names turn into odd or escaping ones.
                bytes[at] = pick<uint8_t>({0, 1, 0x7F, 0x80, 0xFF, '\\', '.', ':', '/'});
                break;
            case 2:
                if (bytes.size() >= 4)
                {
                    // Rounds down to a multiple of four, then pulls back so that four bytes still
                    // fit. With 12 bytes, position 10 becomes 8; with 14 bytes, position 13 rounds
                    // to 12 but is held at 10, the last place where the write stays inside.
                    const size_t aligned = std::min(at & ~size_t(3), bytes.size() - 4);
                    gk::writeInt32BE(
                        bytes.data() + aligned,
                        pick<int32_t>({0, 1, -1, 20, 52, 68, INT32_MAX, INT32_MIN, int32_t(bytes.size()),
                                       int32_t(bytes.size()) + 1, int32_t(random() % 512)}));
                }
                break;
            case 3:
                // Keeps the bytes before the position; position 0 empties the buffer and ends the
                // loop.
                bytes.resize(at);
                break;
            case 4:
            {
                // Copies 1 to 32 bytes, clipped at the end: at position 8 of 10, two at most. The
                // chunk is a separate vector because inserting a vector's own range into itself is
                // undefined.
                const size_t length = std::min<size_t>(1 + random() % 32, bytes.size() - at);
                const std::vector<uint8_t> chunk(bytes.begin() + int64_t(at),
                                                 bytes.begin() + int64_t(at + length));
                bytes.insert(bytes.begin() + int64_t(random() % bytes.size()), chunk.begin(), chunk.end());
                break;
            }
            default:
                // Removes 1 to 16 bytes from the position on, clipped at the end of the buffer.
                bytes.erase(bytes.begin() + int64_t(at),
                            bytes.begin() + int64_t(std::min(bytes.size(), at + 1 + random() % 16)));
                break;
            }
        }
        return bytes;
    }

    // Draws from the same stream as the mutations, so adding or dropping a call changes all later
    // mutants for a given seed.
    bool coin() { return random() % 2 == 0; }

private:
    template <typename T> T pick(std::initializer_list<T> values)
    {
        return *(values.begin() + random() % values.size());
    }

    std::mt19937 random;
};

// Covers nested folders, scripts before and after the files, a file with an explicit mode and an
// older header version. The fuzz loops take the packages in turn, so each gets an equal share of
// the mutants.
std::vector<PackPackage> corpus()
{
    PackPackage v2 =
        makePackage(PackageFormat::AAX, PackagePlatform::Win,
                    {dirNode("Z.aaxplugin"), fileNode("Z.aaxplugin\\Z.bin", std::string(300, 'z'))});
    v2.headerVersion = 2;
    return {
        makePackage(PackageFormat::VST3, PackagePlatform::Win64,
                    {dirNode("Rerazozed ZEZI.vst3"), dirNode("Rerazozed ZEZI.vst3\\Contents"),
                     fileNode("Rerazozed ZEZI.vst3\\Contents\\m.so", "module module module module module")}),
        makePackage(PackageFormat::CustomData, PackagePlatform::None,
                    {scriptNode(NodeType::PreInstallScript, "pre.sh", "echo pre\n"), dirNode("T"),
                     fileNode("T\\a.tun", "; tuning\n[Tuning]\nnote 0=0\n"),
                     scriptNode(NodeType::PostInstallScript, "post.sh", "echo post\n")}),
        makePackage(PackageFormat::Documentation, PackagePlatform::None,
                    {fileNode("Rerazozed ZEZI Manual.pdf", "%PDF-1.4 manual text manual text", 0x81A4)}),
        v2,
    };
}

// Records scripts instead of running them: mutated script bytes never reach a shell.
struct InertPlatform : RecordingPlatform
{
    bool runScript(const std::string& scriptPath, const std::string& workingFolder) override
    {
        scripts.push_back({scriptPath, workingFolder, {}});
        return true;
    }
};

// Counts folders as well as files at any depth. The folder has to exist, since the iterator throws
// otherwise.
size_t entriesIn(const fs::path& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(folder))
        ++count;
    return count;
}
} // namespace

TEST(PayloadFuzz, CodecRefusesOrExpandsMutatedBlocks)
{
    Mutator mutator(fuzzSeed());
    std::vector<std::vector<uint8_t>> blocks;
    for (const std::string& text : std::vector<std::string>{
             "abcabcabcabcabcabc", "the quick brown fox jumps over the lazy dog the quick",
             std::string(100, '\0'), std::string("x")})
    {
        const GKData input = toData(text);
        GKData block;
        ASSERT_TRUE(GKLZCodec().encode(&input, &block, nullptr, nullptr, 0.0f));
        blocks.emplace_back(block.getData(), block.getData() + block.getSize());
    }
    int accepted = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const auto mutant = mutator.mutate(blocks[size_t(i) % blocks.size()]);
        const GKData input = toData(mutant);
        GKData output;
        if (GKLZCodec().decode(&input, &output))
        {
            ++accepted;
            // Bytes 4 to 7 of a block hold the expanded size, big-endian. They are read only after
            // the decoder has accepted the mutant, because a refused one may be shorter than eight
            // bytes.
            ASSERT_EQ(int64_t(output.getSize()), gk::readInt32BE(mutant.data() + 4));
        }
    }
    // Without this, a decoder that refused everything would pass.
    EXPECT_GT(accepted, 0);
}

TEST(PayloadFuzz, ReaderAndEngineStayInsideTheDestination)
{
    TempFolder folder;
    Mutator mutator(fuzzSeed() + 1);
    InertPlatform platform;
    // The home folder is set but never created, so its mere existence later shows a stray write.
    platform.environment["HOME"] = folder / "home";
    platform.environment["TMPDIR"] = folder / "tmp";
    fs::create_directories(folder / "tmp");
    const fs::path sandbox = folder.path() / "sandbox";
    const fs::path destination = sandbox / "dest";
    GKInstallEngine engine(platform);

    std::vector<std::vector<uint8_t>> packages;
    for (const PackPackage& package : corpus())
        packages.push_back(packageBytes(package));

    int valid = 0, installed = 0;
    for (int i = 0; i < 4000; ++i)
    {
        std::vector<uint8_t> mutant = mutator.mutate(packages[size_t(i) % packages.size()]);
        // Resealing stands for a tamperer who recomputes the digest, so the structure checks get exercised.
        if (mutator.coin())
            reseal(mutant);
        const bool ok = gk::validatePackage(mutant.data(), mutant.size());
        // Parsing also runs on refused mutants; its result doesn't matter, only that it returns.
        const PackageInfo info = gk::parsePackageHeader(mutant.data(), mutant.size());
        (void)info;
        if (!ok)
            continue;
        ++valid;
        // Caps the costly installations at 400 while validation goes on for the remaining mutants.
        if (valid > 400)
            continue;
        fs::create_directories(destination);
        const GKData bytes = toData(mutant);
        installed += engine.installPackage(bytes, destination.string()) ? 1 : 0;
        // Only the destination itself may hold anything.
        for (const auto& entry : fs::directory_iterator(sandbox))
            ASSERT_EQ(entry.path(), destination) << "mutant " << i;
        ASSERT_EQ(entriesIn(folder / "tmp"), 0u) << "mutant " << i;
        ASSERT_FALSE(fs::exists(folder / "home")) << "mutant " << i;
        fs::remove_all(sandbox);
    }
    EXPECT_GT(valid, 50);
    EXPECT_GT(installed, 0);
}

TEST(PayloadFuzz, BundleReaderRefusesMutatedInstallers)
{
    TempFolder folder;
    Mutator mutator(fuzzSeed() + 2);
    const std::string path = writeInstaller(folder, corpus());
    const std::vector<uint8_t> installer = readBytes(path);
    // The installer's last four bytes give the offset where the bundle starts. Going through
    // uint32_t keeps a large offset from being sign-extended. The tail includes those four bytes,
    // so the offset itself gets mutated too.
    const size_t bundle = uint32_t(gk::readInt32BE(installer.data() + installer.size() - 4));
    const std::vector<uint8_t> tail(installer.begin() + int64_t(bundle), installer.end());

    PackageList intact;
    ASSERT_EQ(intact.readBundle(path), BundleResult::Ok);
    for (int i = 0; i < 2000; ++i)
    {
        std::vector<uint8_t> mutant = mutator.mutate(tail);
        {
            // Opening for both reading and writing keeps the program part in front of the bundle.
            // The inner scope closes the stream, so its data is flushed before the file is
            // resized.
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(int64_t(bundle));
            file.write(reinterpret_cast<const char*>(mutant.data()), std::streamsize(mutant.size()));
        }
        // Drops what a longer earlier mutant left behind; otherwise the reader would find the old
        // ending.
        fs::resize_file(path, bundle + mutant.size());
        PackageList list;
        const BundleResult result = list.readBundle(path);
        ASSERT_GE(int(result), 0);
        ASSERT_LE(int(result), 6);
        if (result == BundleResult::Ok)
        {
            for (const PackageInfo& package : list.packages)
                ASSERT_GT(package.size, 96);
        }
    }
}
