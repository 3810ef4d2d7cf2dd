/*
 * Keeps one hosted plug-in in loadedHost for a whole suite and gives each test its own render
 * session on that instance. host() and session() create what is missing on first use, so the note,
 * render and state helpers need no set-up. TearDown ends the session before TearDownTestSuite
 * drops the host it was built on. The hook methods open the same module file with dlopen and call
 * exported C++ functions by mangled name, which changes process-wide state rather than one
 * instance.
 */
#include "PluginFixture.h"
#include "E2ERowState.h"
#include "MessagePump.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

namespace zezi::e2e
{
std::unique_ptr<zezi::host::PluginHost> PluginFixture::loadedHost;

void PluginFixture::SetUpTestSuite()
{
    // host() also calls this on demand, and reloadSeeded may have put a host here already; a
    // loaded one is kept.
    if (loadedHost == nullptr)
        loadedHost = std::make_unique<zezi::host::PluginHost>(vst3Module());
}

void PluginFixture::TearDownTestSuite()
{
    loadedHost.reset();
}

juce::File PluginFixture::vst3Module()
{
    const juce::String configured(ZEZI_VST3_PATH);
    if (!configured.contains("$<"))
        return juce::File(configured);
    // The build handed over JUCE's artefact path unexpanded: the bundle sits beside the VST 2 folder.
    return vst2Module().getParentDirectory().getSiblingFile("VST3").getChildFile("Rerazozed ZEZI.vst3");
}

void* PluginFixture::moduleSymbol(const char* name)
{
    // Held open for the process: the module (and what its hooks set) outlives every host that loads it.
    static void* const module = []
    {
        const auto bundle = vst3Module();
        const auto library = bundle.getChildFile("Contents/x86_64-linux")
                                 .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
        // The static runs this once, so a failed open is remembered and each later lookup returns
        // null.
        return dlopen(library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    }();
    return module == nullptr ? nullptr : dlsym(module, name);
}

bool PluginFixture::restartModuleSeeds(std::uint32_t seed)
{
    // Before the first restart: finding the plug-in draws seeds, and only the first host would.
    static const bool found = []
    {
        zezi::host::PluginHost::findPluginOf(vst3Module());
        return true;
    }();
    (void)found;
    using Restart = void (*)(std::uint32_t);
    // The mangled name encodes the signature: the final j is unsigned int, so a hook with another
    // parameter type is not found and the method returns false.
    static const auto restart = reinterpret_cast<Restart>(
        moduleSymbol("_ZN3gam12SeedSequence7restartEj")); // gam::SeedSequence::restart
    if (restart == nullptr)
        return false;
    restart(seed);
    return true;
}

// The name carries libstdc++'s __cxx11 string, and the argument crosses the module boundary as a
// std::string reference, so tests and module must be built with the same string ABI.
bool PluginFixture::useMtsLibraryInModule(const std::string& path)
{
    using UseInstead = void (*)(const std::string&);
    // mts::MtsClient::useLibraryInstead(const std::string&)
    static const auto useInstead = reinterpret_cast<UseInstead>(moduleSymbol(
        "_ZN3mts9MtsClient17useLibraryInsteadERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"));
    if (useInstead == nullptr)
        return false;
    useInstead(path);
    return true;
}

bool PluginFixture::reloadSeeded(std::uint32_t seed)
{
    // The old host goes first, then the sequence restarts, so that the new instance draws from its
    // beginning. The host is built even if the restart failed, so a false result still leaves a
    // plug-in loaded. No render session may be running, as it was built on the old instance.
    loadedHost.reset();
    const bool restarted = restartModuleSeeds(seed);
    loadedHost = std::make_unique<zezi::host::PluginHost>(vst3Module());
    return restarted;
}

juce::File PluginFixture::processFolder()
{
    const char* env = std::getenv("ZEZI_TEST_TMP");
    const auto base = env != nullptr && *env != 0 ? juce::File(env)
                                                  : juce::File::getSpecialLocation(juce::File::tempDirectory);
    return base.getChildFile("zezi-e2e-" + juce::String(static_cast<int>(getpid())));
}

juce::File PluginFixture::tempFile(const std::string& name)
{
    const auto dir = processFolder().getChildFile("scratch");
    dir.createDirectory();
    return dir.getChildFile(juce::String(name));
}

zezi::host::PluginHost& PluginFixture::host()
{
    if (loadedHost == nullptr)
        SetUpTestSuite();
    return *loadedHost;
}

void PluginFixture::setParameter(const juce::String& name, float normalisedValue)
{
    host().setParameter(name, normalisedValue);
}

zezi::host::RenderSession& PluginFixture::startSession(double sampleRate, int blockSize, bool offline)
{
    // Ended before the new one is built; the assignment alone would destroy the old session last,
    // releasing resources the new one had just prepared.
    renderSession.reset();
    renderSession =
        std::make_unique<zezi::host::RenderSession>(host().instance(), sampleRate, blockSize, offline);
    return *renderSession;
}

zezi::host::RenderSession& PluginFixture::session()
{
    return renderSession != nullptr ? *renderSession : startSession();
}

void PluginFixture::playNote(int note, double startSeconds, double lengthSeconds, int velocity)
{
    auto& s = session();
    const auto at = [&](double seconds)
    {
        return static_cast<juce::int64>(std::llround(seconds * s.getSampleRate()));
    };
    // At 48000 Hz, a start of 0.5 and a length of 0.25 give note-on at sample 24000 and note-off
    // at 36000.
    s.schedule(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity)), at(startSeconds));
    s.schedule(juce::MidiMessage::noteOff(1, note), at(startSeconds + lengthSeconds));
}

juce::AudioBuffer<float> PluginFixture::renderBlocks(int numBlocks)
{
    return session().renderBlocks(numBlocks);
}

std::unique_ptr<juce::XmlElement> PluginFixture::saveState()
{
    return host().saveState();
}

std::unique_ptr<juce::XmlElement> PluginFixture::stateWithRow(const juce::String& frames)
{
    return withRow(saveState(), frames);
}

std::unique_ptr<juce::XmlElement> PluginFixture::loadState(const juce::XmlElement& state)
{
    return host().loadStateAndSettle(state);
}

int PluginFixture::settledLatencySamples()
{
    zezi::host::MessagePump::runFor(200);
    return host().instance().getLatencySamples();
}

bool PluginFixture::allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(buffer.getSample(ch, i)))
                return false;
    return true;
}

float PluginFixture::peak(const juce::AudioBuffer<float>& buffer, int start, int num)
{
    float result = 0.0f;
    // getMagnitude takes absolute values, so a trough of -0.8 outweighs a crest of 0.5; without
    // channels the result stays 0.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        result = std::max(result, buffer.getMagnitude(ch, start, num));
    return result;
}
} // namespace zezi::e2e
