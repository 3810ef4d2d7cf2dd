// The module on older CPUs, emulated: it must load and play without the vector units of the machine that
// builds it, and the unison lanes picked at run time must sound bit for bit like the native run.
#include "HostProcess.h"
#include "PluginFixture.h"

#include <cstdlib>

namespace zezi::e2e
{
namespace
{
// The absolute path of a program on PATH, or empty.
std::string findOnPath(const juce::String& program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    for (const auto& folder : juce::StringArray::fromTokens(path, ":", ""))
    {
        const auto candidate = juce::File(folder).getChildFile(program);
        if (folder.isNotEmpty() && candidate.existsAsFile() && candidate.hasReadAccess())
            return candidate.getFullPathName().toStdString();
    }
    return {};
}

struct RenderedPatch
{
    HostProcess::Result run;
    juce::MemoryBlock wav;
};
} // namespace

class HostBaselineCpu : public PluginFixture
{
protected:
    // Patch A (16 notes, unison 8, the ladder) with fixed unison phases, so two renders can be compared.
    RenderedPatch renderPatchA(const std::string& name, const std::vector<std::string>& launcher)
    {
        const auto state = juce::File(ZEZI_TEST_DATA_DIR)
                               .getParentDirectory()
                               .getParentDirectory()
                               .getChildFile("bench/patches/A.xml");
        std::string notes;
        for (int note = 36; note <= 81; note += 3)
        {
            if (!notes.empty())
                notes += ',';
            notes += std::to_string(note) + ":0:1:100";
        }
        const auto out = tempFile("baseline-" + name + ".wav");
        out.deleteFile();
        RenderedPatch r;
        r.run = HostProcess::run({"render", out.getFullPathName().toStdString(), "--module",
                                  vst3Module().getFullPathName().toStdString(), "--state",
                                  state.getFullPathName().toStdString(), "--param",
                                  "Randomize Unison Phase=0", "--sample-rate", "48000", "--block-size", "512",
                                  "--seconds", "0.25", "--notes", notes, "--float"},
                                 600, launcher);
        out.loadFileAsData(r.wav);
        return r;
    }
};

TEST_F(HostBaselineCpu, PatchARendersTheSameBitsOnEveryInstructionSet)
{
    const auto emulator = findOnPath("qemu-x86_64");
    if (emulator.empty())
        GTEST_SKIP() << "qemu-x86_64 (Debian package qemu-user) is not installed";

    const auto native = renderPatchA("native", {});
    ASSERT_FALSE(native.run.crashed) << native.run.err;
    ASSERT_EQ(native.run.exitCode, 0) << native.run.err;
    const auto report = juce::JSON::parse(juce::String(native.run.out));
    ASSERT_GT(static_cast<double>(report.getProperty("peak", 0.0)), 0.05) << native.run.out;

    struct CpuCase
    {
        const char* model;
        const char* path;
    };
    // Nehalem has SSE4.2 but neither AES nor CLMUL, which the SSE4 form takes for granted.
    const CpuCase cases[] = {{"qemu64", "x86-64 baseline: copy by copy"},
                             {"Nehalem", "copy by copy"},
                             {"Westmere", "SSE4 lanes"},
                             {"Haswell", "AVX2 lanes"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.model) + ", " + c.path);
        const auto emulated = renderPatchA(c.model, {emulator, "-cpu", c.model});
        ASSERT_FALSE(emulated.run.crashed) << emulated.run.err;
        ASSERT_EQ(emulated.run.exitCode, 0) << emulated.run.err;
        EXPECT_EQ(emulated.wav.getSize(), native.wav.getSize());
        EXPECT_TRUE(emulated.wav == native.wav) << "the render differs from the native one";
    }
}
} // namespace zezi::e2e
