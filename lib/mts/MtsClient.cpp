/*
 * Loads a tuning library with dlopen, finds its entry points by name and answers note queries from
 * its tables or from one computed here. Both constructors fill the own table, open a file and then
 * bind, in that order. A function pointer stays null when its symbol is absent, so each is tested
 * before its call.
 */
#include "mts/MtsClient.h"

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace mts
{

const std::array<const char*, 4>& MtsClient::systemLibraryFolders() noexcept
{
    static const std::array<const char*, 4> folders{"/usr/local/lib", "/usr/lib/x86_64-linux-gnu", "/usr/lib",
                                                    "/lib/x86_64-linux-gnu"};
    return folders;
}

namespace
{
std::mutex overrideLock;
std::string& libraryOverride()
{
    static std::string path;
    return path;
}
} // namespace

void MtsClient::useLibraryInstead(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(overrideLock);
    libraryOverride() = path;
}

MtsClient::MtsClient()
{
    fillOwnTable();
    // The path is copied out so that the lock is not held while dlopen runs.
    std::string instead;
    {
        const std::lock_guard<std::mutex> lock(overrideLock);
        instead = libraryOverride();
    }
    // openFile returns true once it has tried a path, even if loading failed, so an override that
    // does not load leaves the client without a library instead of starting the folder search.
    if (!openFile(instead))
        for (const char* folder : systemLibraryFolders())
        {
            open(std::string(folder) + "/" + libraryName);
            if (library != nullptr)
                break;
        }
    bind();
}

MtsClient::MtsClient(const std::string& libraryPath)
{
    fillOwnTable();
    openFile(libraryPath);
    bind();
}

MtsClient::~MtsClient()
{
    // The call must come before dlclose, since its code lives in the library being unloaded.
    if (deregisterClient != nullptr)
        deregisterClient();
    if (library != nullptr)
        ::dlclose(library);
}

void MtsClient::fillOwnTable() noexcept
{
    for (int n = 0; n < numNotes; ++n)
        own[static_cast<std::size_t>(n)] = ownFrequency(n);
}

void MtsClient::open(const std::string& path)
{
    // RTLD_NOW resolves undefined functions here, so a library that lacks one fails to load and
    // leaves library null, instead of failing at a later call.
    library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

bool MtsClient::openFile(const std::string& path)
{
    // A bare name would send dlopen searching; only a path names a file.
    if (path.find('/') == std::string::npos)
        return false;
    open(path);
    return true;
}

void MtsClient::bind()
{
    if (library == nullptr)
        return;
    const auto find = [this](const char* name)
    {
        return ::dlsym(library, name);
    };

    const auto registerClient = reinterpret_cast<VoidFn>(find("MTS_RegisterClient"));
    deregisterClient = reinterpret_cast<VoidFn>(find("MTS_DeregisterClient"));
    hasMasterFn = reinterpret_cast<BoolFn>(find("MTS_HasMaster"));
    shouldFilterNoteFn = reinterpret_cast<FilterFn>(find("MTS_ShouldFilterNote"));
    shouldFilterNoteChannelFn = reinterpret_cast<FilterChannelFn>(find("MTS_ShouldFilterNoteMultiChannel"));
    useMultiChannelFn = reinterpret_cast<UseChannelFn>(find("MTS_UseMultiChannelTuning"));
    scaleNameFn = reinterpret_cast<NameFn>(find("MTS_GetScaleName"));

    // The tables live in the master library; their addresses are taken once and read from then on.
    if (const auto getTable = reinterpret_cast<TableFn>(find("MTS_GetTuningTable")))
        table = getTable();
    if (const auto getChannelTable = reinterpret_cast<ChannelTableFn>(find("MTS_GetMultiChannelTuningTable")))
        for (int c = 0; c < numChannels; ++c)
            channelTables[static_cast<std::size_t>(c)] = getChannelTable(c);

    if (registerClient != nullptr)
        registerClient();
}

double MtsClient::ownFrequency(int note) noexcept
{
    // The mask wraps the key: 69 gives 440 Hz, 81 gives 880 Hz, and 128 becomes key 0, about 8.18
    // Hz.
    return 440.0 * std::pow(2.0, ((note & (numNotes - 1)) - 69) / 12.0);
}

bool MtsClient::usable(double hz) noexcept
{
    return std::isfinite(hz) && hz > 0.0 && hz <= maxMasterHz;
}

bool MtsClient::hasMaster() const noexcept
{
    // Testing table here lets masterFrequency read it without a null check of its own.
    return table != nullptr && hasMasterFn != nullptr && hasMasterFn();
}

bool MtsClient::usesMultiChannelTuning(int channel) const noexcept
{
    return channel >= 0 && channel < numChannels && useMultiChannelFn != nullptr &&
           useMultiChannelFn(channel);
}

bool MtsClient::masterFrequency(int note, int channel, double& hz) const noexcept
{
    if (!hasMaster())
        return false;
    const double* source = table;
    // Channel -1 fails the range test inside usesMultiChannelTuning, so the array is not indexed
    // with it. A channel whose table is null uses the shared one.
    if (usesMultiChannelTuning(channel) && channelTables[static_cast<std::size_t>(channel)] != nullptr)
        source = channelTables[static_cast<std::size_t>(channel)];
    // The master is another program: what it writes is checked before a voice plays it.
    const double value = source[note & (numNotes - 1)];
    if (!usable(value))
        return false;
    hz = value;
    return true;
}

double MtsClient::noteFrequency(int note, int channel) const noexcept
{
    double hz = 0.0;
    return masterFrequency(note, channel, hz) ? hz : own[static_cast<std::size_t>(note & (numNotes - 1))];
}

bool MtsClient::shouldFilterNote(int note, int channel) const noexcept
{
    // Unlike the frequency queries, this one does not wrap a key outside 0..127: it reports it as
    // not filtered.
    if (note < 0 || note >= numNotes || !hasMaster())
        return false;
    // Without a valid channel, or without the channel-aware function, the note-only function
    // decides.
    if (channel >= 0 && channel < numChannels && shouldFilterNoteChannelFn != nullptr)
        return shouldFilterNoteChannelFn(note, channel);
    return shouldFilterNoteFn != nullptr && shouldFilterNoteFn(note);
}

std::string MtsClient::masterScaleName() const
{
    if (hasMaster() && scaleNameFn != nullptr)
        if (const char* name = scaleNameFn())
            return std::string(name, ::strnlen(name, 256));
    return {};
}

std::string MtsClient::scaleName() const
{
    auto name = masterScaleName();
    return name.empty() ? std::string(ownScaleName) : name;
}

} // namespace mts
