// libFuzzer entry for the payload reader, the block codec and the install engine. Built only with
// -DZEZI_INSTALLER_LIBFUZZER=ON and clang; the test suite has its own bounded mutation test.
#include "GKBytes.h"
#include "GKData.h"
#include "GKInstallEngine.h"
#include "GKLZCodec.h"
#include "GKLinuxPlatform.h"
#include "GKMD5.h"
#include "GKPackageReader.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Scripts are only recorded: fuzzed bytes never reach a shell.
struct InertPlatform : GKLinuxPlatform
{
    std::string temp;
    std::string getTempFolder() const override { return temp; }
    std::string getEnvironment(const std::string&) const override { return {}; }
    bool runScript(const std::string&, const std::string&) override { return true; }
};

GKData toData(const uint8_t* bytes, size_t size)
{
    GKData data;
    if (size > 0)
    {
        data.resize(size, false);
        std::memcpy(data.getData(), bytes, size);
    }
    return data;
}

const fs::path& sandbox()
{
    static const fs::path root = fs::temp_directory_path() / ("zezi-fuzz-" + std::to_string(getpid()));
    return root;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = input[0] % 3;
    const uint8_t* bytes = input + 1;
    const size_t count = size - 1;

    if (mode == 0)
    {
        const GKData block = toData(bytes, count);
        GKData output;
        if (GKLZCodec().decode(&block, &output) && int64_t(output.getSize()) != gk::readInt32BE(bytes + 4))
            std::abort();
        return 0;
    }

    // A tamperer can always recompute the digest; do it here so the structure checks are reached.
    std::vector<uint8_t> package(bytes, bytes + count);
    if (package.size() >= 36)
    {
        gk::writeInt32BE(package.data() + 32, int32_t(package.size()));
        GKMD5::Digest digest;
        if (GKMD5::compute(package.data() + 20, package.size() - 20, digest))
            std::memcpy(package.data() + 4, digest.data(), 16);
    }
    const bool valid = gk::validatePackage(package.data(), package.size());
    (void)gk::parsePackageHeader(package.data(), package.size());
    if (mode == 1 || !valid)
        return 0;

    const fs::path destination = sandbox() / "dest";
    fs::create_directories(sandbox() / "tmp");
    fs::create_directories(destination);
    InertPlatform platform;
    platform.temp = (sandbox() / "tmp").string();
    GKInstallEngine engine(platform);
    const GKData data = toData(package.data(), package.size());
    engine.installPackage(data, destination.string());
    for (const auto& entry : fs::directory_iterator(sandbox()))
    {
        if (entry.path() != destination && entry.path() != sandbox() / "tmp")
            std::abort();
    }
    if (!fs::is_empty(sandbox() / "tmp"))
        std::abort();
    fs::remove_all(destination);
    return 0;
}
