#pragma once

#include "BankSource.h"
#include "PluginHost.h"

#include <memory>

namespace zezi::bank
{
/** Builds the bank's files through a loaded plug-in module: a source applied to the default patch is handed
    to the plug-in, and what the plug-in saves (and reads back unchanged) becomes the file. Construct right
    after loading the module, while the instance still holds its default patch. Throws std::runtime_error
    when the plug-in does not take everything the source asks for. */
class BankBuilder
{
public:
    BankBuilder(zezi::host::PluginHost& host, const juce::File& tuningFolder);

    /** A whole-patch preset: the state in the form of the plug-in's preset files, with its "meta" element. */
    std::unique_ptr<juce::XmlElement> buildPatch(const BankSource& source);

    /** An effect-row preset ("KELDOSETTINGS"): the row the source's effects make. */
    std::unique_ptr<juce::XmlElement> buildRow(const BankSource& source);

    /** A modulator preset: the source's one frame as the modulator saves itself, tagged with its type. */
    std::unique_ptr<juce::XmlElement> buildModulator(const BankSource& source);

    const juce::XmlElement& getDefaultState() const { return *defaultState; }

    /** A host's state without what only the host's copy carries (window size, MIDI channel): the state the
        plug-in writes into a preset file. */
    static void toPresetForm(juce::XmlElement& state);

    /** The document text the plug-in writes for an element. */
    static juce::String documentText(const juce::XmlElement& element);

    /** The folder of the bank a category's presets live in ("Arp/Sequence" in "Arp & Sequence"). */
    static juce::String categoryFolder(const juce::String& category);

private:
    // Loads the source's state, checks that the plug-in kept every value, cable, frame and effect of it and
    // that the state reads back as saved; returns the saved (host) state.
    std::unique_ptr<juce::XmlElement> loadChecked(const BankSource& source);
    void applyTuning(const BankSource& source, juce::XmlElement& state) const;

    zezi::host::PluginHost& host;
    juce::File tunings;
    std::unique_ptr<juce::XmlElement> defaultState;
};
} // namespace zezi::bank
