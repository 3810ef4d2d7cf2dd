#pragma once

#include <filesystem>
#include <string>
#include <vector>

class ZeziAudioProcessor;

// The render benchmark's patches: a state written by the plug-in itself (bench/patches/NAME.xml), the
// notes held from the first sample to the end, and the target in CPU seconds per second of audio.
namespace zezi::bench
{
struct BenchPatch
{
    const char* name;
    std::vector<int> notes;
    double target;
};

const std::vector<BenchPatch>& benchPatches();

// The patch folder: $ZEZI_BENCH_PATCHES, else bench/patches beside this source.
std::filesystem::path patchFolder();

// The factory bank's patch folder: $ZEZI_BENCH_BANK, else the plug-in's own bank.
std::filesystem::path bankFolder();

// Keeps the processor's options file away from the user's own; once per process.
void useScratchHome();

// Restores the state file into the processor and applies its global settings (voices, quality) at once,
// as the message thread's one-shot timer would. Returns an error text, empty on success.
std::string loadPatch(ZeziAudioProcessor& processor, const std::filesystem::path& file);

// A number from the environment, clamped to lo..hi; the fallback when unset or not a number.
double benchEnvironmentNumber(const char* name, double fallback, double lo, double hi);

// CPU time of the calling thread, in seconds.
double threadCpuSeconds();

// Holds the notes (channel 1, velocity 100) from the first sample and renders `seconds` at 48 kHz in
// 512-sample blocks through processBlock, as a host would; appends the interleaved output to `out` when
// given. Returns the CPU seconds of the render alone.
double renderHeldNotes(ZeziAudioProcessor& processor, const std::vector<int>& notes, double seconds,
                       std::vector<float>* out = nullptr);

// $ZEZI_BENCH_COMPARE_DIR, empty when unset.
std::string compareFolder();

// Compares a render with FOLDER/NAME.f32 (raw 32-bit float), or writes that file when there is none; the
// result is "bit-exact", how many samples differ and by how much at most, or what went wrong.
std::string compareWithReference(const std::string& folder, const char* name, const std::vector<float>& out);

constexpr double benchSampleRate = 48000.0;
constexpr int benchBlockSize = 512;
} // namespace zezi::bench
