// Links in the user's preset and tuning folders through the real module: links back to the folder itself
// (two and four of them, in both folders) or into a large tree leave an instance loading at once, as a
// host's scan needs, whatever the menus later find there.
#include "FolderLinks.h"
#include "HostProcess.h"
#include "PluginFixture.h"

#include <chrono>

namespace zezi::e2e
{
namespace
{
// Loading takes well under a second here; a walk through the links took from 8 s to hours. Under
// ThreadSanitizer an instance alone takes 15 to 17 s to load (measured at a load of 8), so the bound grows
// under a sanitizer, still far below what the walks took there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double loadBoundSeconds = 45.0;
#else
constexpr double loadBoundSeconds = 10.0;
#endif

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST(HostFolderLinks, LinksInTheUserFoldersLetAnInstanceLoadAtOnce)
{
    const auto module = PluginFixture::vst3Module().getFullPathName().toStdString();
    const auto out = PluginFixture::tempFile("folder-links-state.xml");
    for (const auto& c : FolderLinks::cases())
    {
        SCOPED_TRACE(c.what);
        FolderLinks links(c);
        ASSERT_TRUE(links.made());

        // A host's scan in a process of its own: instantiate and save the state. A hang shows as the time
        // running out.
        auto start = std::chrono::steady_clock::now();
        const auto scan =
            HostProcess::run({"state", "save", out.getFullPathName().toStdString(), "--module", module}, 60);
        const double scanSeconds = secondsSince(start);
        EXPECT_FALSE(scan.crashed) << "still loading after 60 s";
        EXPECT_EQ(scan.exitCode, 0) << scan.err;
        EXPECT_LT(scanSeconds, loadBoundSeconds);
        if (scan.crashed)
            continue;

        // And an instance in this process, as a DAW's project opens.
        start = std::chrono::steady_clock::now();
        {
            zezi::host::PluginHost plugin(PluginFixture::vst3Module());
            EXPECT_NE(plugin.saveState(), nullptr);
        }
        EXPECT_LT(secondsSince(start), loadBoundSeconds);
    }
    out.deleteFile();
}
} // namespace zezi::e2e
