#pragma once

#include <array>
#include <string>

namespace mts
{

// The client side of the MTS-ESP microtuning protocol. A tuning master lives in a shared library,
// libMTS.so, which is loaded at run time when it is installed; its entry points are found by name:
//
//   void          MTS_RegisterClient(void)
//   void          MTS_DeregisterClient(void)
//   bool          MTS_HasMaster(void)
//   bool          MTS_ShouldFilterNote(int note)                      true: do not play the note
//   bool          MTS_ShouldFilterNoteMultiChannel(int note, int channel)
//   const double* MTS_GetTuningTable(void)                            128 frequencies in Hz
//   const double* MTS_GetMultiChannelTuningTable(int channel)         the same for channel 0..15
//   bool          MTS_UseMultiChannelTuning(int channel)
//   const char*   MTS_GetScaleName(void)
//
// Any of them may be missing. Without the library, or while no master runs, the client reports no
// master, filters nothing and answers from its own table: 12 equal steps at 440 Hz on key 69.
//
// Everything is looked up once, in the constructor; the queries only read what was found, so the
// audio thread may call them. Keys are 0..127, channels 0..15 or -1 for none.
class MtsClient
{
public:
    static constexpr int numNotes = 128;
    static constexpr int numChannels = 16;
    static constexpr const char* libraryName = "libMTS.so";
    static constexpr const char* ownScaleName = "12-TET";
    // A master's frequency outside this range (or not finite) is not used; the own table answers instead.
    static constexpr double maxMasterHz = 1.0e6;

    // Loads the library set by useLibraryInstead, else looks for libMTS.so in the system library folders
    // (systemLibraryFolders), in order.
    MtsClient();
    // Loads that file only; an empty path loads nothing.
    explicit MtsClient(const std::string& libraryPath);
    // Deregisters from the master, then unloads the library.
    ~MtsClient();

    MtsClient(const MtsClient&) = delete;
    MtsClient& operator=(const MtsClient&) = delete;

    // Absolute folders only, so that neither the working folder nor the environment picks the library.
    static const std::array<const char*, 4>& systemLibraryFolders() noexcept;
    // The file that clients made from now on with the default constructor load in place of the search; an
    // empty path or a bare name restores the search. Only code in the process can set it: a test stands
    // in its own master this way.
    static void useLibraryInstead(const std::string& path);

    bool isLibraryLoaded() const noexcept { return library != nullptr; }
    // The library's tuning table exists and the library says a master runs.
    bool hasMaster() const noexcept;
    // The master's table for the key (the channel's own when the master asks for multi-channel tuning on
    // it), else the client's own table. Keys outside 0..127 wrap.
    double noteFrequency(int note, int channel) const noexcept;
    // The running master's frequency for the key and channel as noteFrequency picks it; false without a
    // master or when its value is unusable.
    bool masterFrequency(int note, int channel, double& hz) const noexcept;
    // Whether a running master says the key must not play; never without a master.
    bool shouldFilterNote(int note, int channel) const noexcept;
    bool usesMultiChannelTuning(int channel) const noexcept;
    // The master's scale name (bounded copy), or "12-TET".
    std::string scaleName() const;
    // The running master's scale name (bounded copy); empty without a master or a name.
    std::string masterScaleName() const;

    static double ownFrequency(int note) noexcept;

private:
    using VoidFn = void (*)();
    using BoolFn = bool (*)();
    using FilterFn = bool (*)(int);
    using FilterChannelFn = bool (*)(int, int);
    using TableFn = const double* (*)();
    using ChannelTableFn = const double* (*)(int);
    using UseChannelFn = bool (*)(int);
    using NameFn = const char* (*)();

    void fillOwnTable() noexcept;
    void open(const std::string& path);
    // Opens the file when the path names one (holds a '/'); false for an empty path or a bare name.
    bool openFile(const std::string& path);
    void bind();
    static bool usable(double hz) noexcept;

    void* library = nullptr;
    VoidFn deregisterClient = nullptr;
    BoolFn hasMasterFn = nullptr;
    FilterFn shouldFilterNoteFn = nullptr;
    FilterChannelFn shouldFilterNoteChannelFn = nullptr;
    UseChannelFn useMultiChannelFn = nullptr;
    NameFn scaleNameFn = nullptr;
    const double* table = nullptr;
    std::array<const double*, numChannels> channelTables{};
    std::array<double, numNotes> own{};
};

} // namespace mts
