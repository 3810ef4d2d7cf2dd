#include "mts/MtsClient.h"

#include <cmath>
#include <cstring>
#include <dlfcn.h>

namespace mts
{

const std::array<const char*, 4>& MtsClient::systemLibraryFolders() noexcept
{
    static const std::array<const char*, 4> folders{"/usr/local/lib", "/usr/lib/x86_64-linux-gnu", "/usr/lib",
                                                    "/lib/x86_64-linux-gnu"};
    return folders;
}

MtsClient::MtsClient()
{
    for (int n = 0; n < numNotes; ++n)
        own[static_cast<std::size_t>(n)] = ownFrequency(n);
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
    for (int n = 0; n < numNotes; ++n)
        own[static_cast<std::size_t>(n)] = ownFrequency(n);
    // A bare name would send dlopen searching; only a path names a file.
    if (libraryPath.find('/') != std::string::npos)
        open(libraryPath);
    bind();
}

MtsClient::~MtsClient()
{
    if (deregisterClient != nullptr)
        deregisterClient();
    if (library != nullptr)
        ::dlclose(library);
}

void MtsClient::open(const std::string& path)
{
    library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
    return 440.0 * std::pow(2.0, ((note & (numNotes - 1)) - 69) / 12.0);
}

bool MtsClient::usable(double hz) noexcept
{
    return std::isfinite(hz) && hz > 0.0 && hz <= maxMasterHz;
}

bool MtsClient::hasMaster() const noexcept
{
    return table != nullptr && hasMasterFn != nullptr && hasMasterFn();
}

bool MtsClient::usesMultiChannelTuning(int channel) const noexcept
{
    return channel >= 0 && channel < numChannels && useMultiChannelFn != nullptr &&
           useMultiChannelFn(channel);
}

double MtsClient::noteFrequency(int note, int channel) const noexcept
{
    const int key = note & (numNotes - 1);
    if (hasMaster())
    {
        const double* source = table;
        if (usesMultiChannelTuning(channel) && channelTables[static_cast<std::size_t>(channel)] != nullptr)
            source = channelTables[static_cast<std::size_t>(channel)];
        // The master is another program: what it writes is checked before a voice plays it.
        const double hz = source[key];
        if (usable(hz))
            return hz;
    }
    return own[static_cast<std::size_t>(key)];
}

bool MtsClient::shouldFilterNote(int note, int channel) const noexcept
{
    if (note < 0 || note >= numNotes || !hasMaster())
        return false;
    if (channel >= 0 && channel < numChannels && shouldFilterNoteChannelFn != nullptr)
        return shouldFilterNoteChannelFn(note, channel);
    return shouldFilterNoteFn != nullptr && shouldFilterNoteFn(note);
}

std::string MtsClient::scaleName() const
{
    if (hasMaster() && scaleNameFn != nullptr)
        if (const char* name = scaleNameFn())
            return std::string(name, ::strnlen(name, 256));
    return ownScaleName;
}

} // namespace mts
