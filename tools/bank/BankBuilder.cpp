/*
 * Turns a source description of a patch, an effect row or a modulator into preset XML by passing
 * it through the running plug-in. The wanted state is laid over the defaults, loaded into the
 * host, and the state the plug-in saves is compared with the request. The three build methods
 * share that check, then cut its result down to their own document. The plug-in's own saved XML is
 * what gets returned, so a preset holds what the plug-in really kept. Any mismatch throws, so no
 * document comes back for a source that did not take.
 */
#include "BankBuilder.h"

#include "tuning/KbmMapping.h"
#include "tuning/NoteTable.h"
#include "tuning/SclScale.h"
#include "tuning/TunFile.h"

#include <cmath>
#include <stdexcept>

namespace zezi::bank
{
namespace
{
// Ends the build of this source despite its name: it throws and never returns. Callers rely on
// that, using pointers straight after a check that calls it on null.
[[noreturn]] void warn(const BankSource& source, const juce::String& message)
{
    throw std::runtime_error(("warning: " + source.name + ": " + message).toStdString());
}

// Text is compared first, so words must match exactly. If both sides consist only of number
// characters they may differ by less than 1.0e-6, so "0.5" matches "0.50".
bool sameValue(const juce::String& saved, const juce::String& wanted)
{
    if (saved == wanted)
        return true;
    const bool numbers = wanted.containsOnly("+-.0123456789eE") && saved.containsOnly("+-.0123456789eE");
    return numbers && std::abs(saved.getDoubleValue() - wanted.getDoubleValue()) < 1.0e-6;
}

// Every control the block names is in the saved element, at the value asked for.
void checkControls(const BankSource& source, const BankBlock& block, const juce::XmlElement* saved,
                   const juce::String& where)
{
    // The null test must come first; past this line the loop can use the element freely, as a
    // missing one has thrown.
    if (saved == nullptr || saved->getStringAttribute("type") != block.type)
        warn(source, where + " is not a \"" + block.type + "\"");
    for (const auto& control : block.controls)
    {
        const auto* list = saved->getChildByName(control.list);
        const auto* entry = list != nullptr ? list->getChildByAttribute("name", control.name) : nullptr;
        // The message drops the last letter of the list's tag to get a singular, as "sliders"
        // would become "slider".
        if (entry == nullptr)
            warn(source,
                 where + " has no " + control.list.dropLastCharacters(1) + " \"" + control.name + "\"");
        if (!sameValue(entry->getStringAttribute("value"), control.value))
            warn(source, where + " keeps \"" + control.name + "\" at " + entry->getStringAttribute("value") +
                             ", not " + control.value);
    }
}

// Passes a null parent through as null, so lookups can be chained and tested once at the end.
const juce::XmlElement* child(const juce::XmlElement* parent, const juce::String& tag)
{
    return parent != nullptr ? parent->getChildByName(tag) : nullptr;
}

// The modulator output a saved cable starts at: its index names a socket of the frame, and the row gives a
// cabled output a second socket beside it, so the socket's own output index counts.
int outputOfSocket(const juce::XmlElement* mods, int frame, int socket)
{
    // Both lookups go by position among the children, not by an attribute. If the sockets carry
    // macroIndex 0, 0, 1, socket 2 gives output 1. Anything missing along the way gives -1.
    const auto* element = mods != nullptr ? mods->getChildElement(frame) : nullptr;
    const auto* outputs = element != nullptr ? element->getChildByName("outputs") : nullptr;
    const auto* out = outputs != nullptr ? outputs->getChildElement(socket) : nullptr;
    return out != nullptr ? out->getIntAttribute("macroIndex", -1) : -1;
}

bool hasCable(const juce::XmlElement* mods, const juce::XmlElement* connections, const BankCable& cable)
{
    if (connections == nullptr)
        return false;
    for (const auto* c : connections->getChildIterator())
    {
        // Frame, output and parameter name must all agree before the target is looked at. The same
        // name can occur on several targets, so a failed target test moves on to the next
        // connection.
        if (c->getIntAttribute("modIndex", -1) != cable.frame ||
            outputOfSocket(mods, cable.frame, c->getIntAttribute("outIndex", -1)) != cable.output ||
            c->getStringAttribute("parameterXMLName") != cable.name)
            continue;
        if (cable.target == BankCable::Target::effect &&
            c->getIntAttribute("inputEffectIndex", -1) == cable.targetIndex)
            return true;
        if (cable.target == BankCable::Target::modulator &&
            c->getIntAttribute("inputModIndex", -1) == cable.targetIndex)
            return true;
        // A cable to a plain parameter is known by having neither target index. With
        // inputEffectIndex 0 present it would belong to effect 0 instead.
        if (cable.target == BankCable::Target::parameter && !c->hasAttribute("inputModIndex") &&
            !c->hasAttribute("inputEffectIndex"))
            return true;
    }
    return false;
}
} // namespace

// The default state is taken once, here, and is the base for every source built later. The host
// must therefore still be in its default state when the builder is constructed.
BankBuilder::BankBuilder(zezi::host::PluginHost& h, const juce::File& tuningFolder)
    : host(h), tunings(tuningFolder), defaultState(h.saveState())
{
}

juce::String BankBuilder::categoryFolder(const juce::String& category)
{
    // A slash would split the name into nested folders: "Bass/Lead" becomes "Bass & Lead".
    return category.replace("/", " & ");
}

void BankBuilder::toPresetForm(juce::XmlElement& state)
{
    for (const char* key : {"MIDIChannel", "pluginWindowWidth", "pluginWindowHeight"})
        state.removeAttribute(key);
}

juce::String BankBuilder::documentText(const juce::XmlElement& element)
{
    return element.toString(juce::XmlElement::TextFormat());
}

// Writes the tuning into the state before it is loaded. Without a tuning file the state stays as
// it was; an unreadable file or another extension throws.
void BankBuilder::applyTuning(const BankSource& source, juce::XmlElement& state) const
{
    if (source.tuningFile.isEmpty())
        return;
    const auto file = tunings.getChildFile(source.tuningFile);
    std::string error;
    tuning::NoteTable table;
    const auto path = file.getFullPathName().toStdString();
    if (file.hasFileExtension(".tun"))
    {
        tuning::TunFile tun;
        if (!tun.load(path, error))
            warn(source, "the tuning " + file.getFullPathName() + " does not load: " + juce::String(error));
        table = tuning::NoteTable::fromTun(tun);
    }
    else if (file.hasFileExtension(".scl"))
    {
        tuning::SclScale scale;
        if (!scale.load(path, error))
            warn(source, "the tuning " + file.getFullPathName() + " does not load: " + juce::String(error));
        // The scale file is combined with a default-constructed keyboard mapping to give each note
        // its frequency.
        table = tuning::NoteTable::fromScale(scale, tuning::KbmMapping());
    }
    else
        warn(source, "a tuning is a .tun or .scl file");
    // What the plug-in saves for a loaded tuning: its name and the frequency of every note.
    state.setAttribute("tuningName", file.getFileNameWithoutExtension());
    // Frequencies are narrowed to float before being written as text, for notes 0 to 127.
    for (int n = 0; n < 128; ++n)
        state.setAttribute("tuningVal" + juce::String(n), juce::String((double)(float)table.frequency(n)));
}

std::unique_ptr<juce::XmlElement> BankBuilder::loadChecked(const BankSource& source)
{
    // Order matters: the tuning goes in before the load, and the later checks compare against this
    // same element.
    const auto wanted = source.applyTo(*defaultState);
    applyTuning(source, *wanted);
    auto saved = host.loadStateAndSettle(*wanted, 2000);

    if (saved->getStringAttribute("presetName") != source.name)
        warn(source, "the plug-in names the patch \"" + saved->getStringAttribute("presetName") + "\"");
    for (const auto& [key, value] : source.settings)
        if (!sameValue(saved->getStringAttribute(key), value))
            warn(source, "\"" + key + "\" reads " + saved->getStringAttribute(key) + ", not " + value);
    // The expected name is the one applyTuning wrote, the file name without its extension.
    if (source.tuningFile.isNotEmpty() &&
        saved->getStringAttribute("tuningName") != wanted->getStringAttribute("tuningName"))
        warn(source, "the tuning did not load");

    const auto* modulation = child(saved.get(), "modulation");
    const auto* mods = child(modulation, "mods");
    for (const auto& frame : source.frames)
    {
        const auto where = "frame " + juce::String(frame.index);
        const auto* element = mods != nullptr ? mods->getChildElement(frame.index) : nullptr;
        // Throws if the frame is absent or of another type, so the output checks below only run on
        // the right modulator.
        checkControls(source, frame, element, where);
        // The row adds a spare output to every frame.
        const auto* outputs = child(element, "outputs");
        for (size_t o = 0; o < frame.outputs.size(); ++o)
        {
            const auto* out = outputs != nullptr ? outputs->getChildElement((int)o) : nullptr;
            // A depth from -1 to 1 is saved as a scale from 0 to 1: depth 0 gives 0.5, and depth
            // 0.5 gives 0.75.
            if (out == nullptr ||
                std::abs(out->getDoubleAttribute("scale") - 0.5 * (frame.outputs[o] + 1.0)) > 1.0e-6)
                warn(source, where + " does not keep output " + juce::String((int)o) + " at its depth");
        }
    }
    const auto* effects = child(child(saved.get(), "effectRow_0"), "effects");
    if (source.hasEffects)
    {
        const int count = effects != nullptr ? effects->getNumChildElements() : 0;
        // The count is settled before the loop. A missing effects element counts as 0, so it
        // throws here whenever effects were asked for, and the loop never touches a null pointer.
        if (count != (int)source.effects.size())
            warn(source, "the row holds " + juce::String(count) + " effects, not " +
                             juce::String((int)source.effects.size()));
        for (size_t i = 0; i < source.effects.size(); ++i)
            checkControls(source, source.effects[i], effects->getChildElement((int)i),
                          "effect " + juce::String((int)i));
    }
    const auto* connections = child(modulation, "connections");
    for (const auto& cable : source.cables)
        if (!hasCable(mods, connections, cable))
            warn(source, "the cable from " + juce::String(cable.frame) + "." + juce::String(cable.output) +
                             " to \"" + cable.name + "\" did not connect");

    // Loading what the plug-in saved gives the same state again.
    auto again = host.loadStateAndSettle(*saved, 2000);
    // Compares the whole documents as text, so even a changed attribute order or number format
    // counts as a difference.
    if (documentText(*again) != documentText(*saved))
        warn(source, "the saved state does not read back unchanged");
    return saved;
}

std::unique_ptr<juce::XmlElement> BankBuilder::buildPatch(const BankSource& source)
{
    // The type and character are words of the browser's fixed lists; the bank's unit test holds them to it.
    if (source.category.isEmpty() || source.type.isEmpty() || source.character.isEmpty() ||
        source.description.isEmpty())
        warn(source, "a patch needs a category, a type, a character and a description");
    // The check runs on the full state first; only afterwards are attributes removed and the meta
    // element added, so neither takes part in the read-back comparison.
    auto state = loadChecked(source);
    toPresetForm(*state);
    auto* meta = state->createNewChildElement("meta");
    meta->setAttribute("artist", "Rerazozed");
    meta->setAttribute("bank", "Factory");
    meta->setAttribute("tag", source.type);
    meta->setAttribute("character", source.character);
    meta->setAttribute("description", source.description);
    return state;
}

std::unique_ptr<juce::XmlElement> BankBuilder::buildRow(const BankSource& source)
{
    // Frames and settings are refused because only the effect row is copied out, and they would be
    // lost.
    if (!source.hasEffects || !source.frames.empty() || !source.settings.empty())
        warn(source, "a row preset holds effects only");
    auto state = loadChecked(source);
    auto row = std::make_unique<juce::XmlElement>("KELDOSETTINGS");
    // The row is copied because the state owns the original and is destroyed on return; the new
    // parent takes ownership of the copy.
    row->addChildElement(new juce::XmlElement(*state->getChildByName("effectRow_0")));
    return row;
}

std::unique_ptr<juce::XmlElement> BankBuilder::buildModulator(const BankSource& source)
{
    if (source.frames.size() != 1 || source.hasEffects || !source.settings.empty())
        warn(source, "a modulator preset holds one frame");
    const auto state = loadChecked(source);
    // These lookups need no null tests, since loadChecked has already found this frame at this
    // index with the right type.
    const auto* frame = state->getChildByName("modulation")
                            ->getChildByName("mods")
                            ->getChildElement(source.frames.front().index);
    // What the modulator writes of itself: the frame's own attributes and its outputs are the frame's.
    auto preset = std::make_unique<juce::XmlElement>(*frame);
    // The copied frame is renamed to the modulator's type, so the preset's root tag tells which
    // kind it holds.
    preset->setTagName(source.frames.front().type);
    for (const char* key : {"index", "bipolar", "tempoSync", "minimized"})
        preset->removeAttribute(key);
    preset->deleteAllChildElementsWithTagName("outputs");
    return preset;
}
} // namespace zezi::bank
