/*
 * Turns the line-based text of a patch into a BankSource and writes that into a copy of a
 * plug-in's default XML state. Parsing collects settings, modulator frames, effects and cables in
 * order, and stops with an exception at the first line it cannot accept. Control lines have no
 * owner of their own: they attach to the latest "mod" or "fx" line, so their order in the text
 * matters. Applying then runs settings, frames, cables and effects in turn, leaving in place
 * whatever parts of the default state the source does not touch.
 */
#include "BankSource.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace zezi::bank
{
namespace
{
[[noreturn]] void fail(const juce::String& name, int line, const juce::String& message)
{
    throw std::runtime_error((name + ", line " + juce::String(line) + ": " + message).toStdString());
}

// A whole token as a finite number; throws otherwise.
double number(const juce::String& token, const juce::String& name, int line)
{
    const auto text = token.trim().toStdString();
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12x" is caught by the end pointer.
    // Empty text would pass that test, as its end is also its start, and strtod accepts "inf" and
    // "nan", so both cases have tests of their own.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
        fail(name, line, "\"" + token + "\" is not a number");
    return v;
}

// Digits only, so a sign or a decimal point is refused before the range is looked at: "-1" and
// "3.0" fail, "07" gives 7. Both bounds are allowed values.
int whole(const juce::String& token, const juce::String& name, int line, int lo, int hi)
{
    const auto t = token.trim();
    if (t.isEmpty() || !t.containsOnly("0123456789") || t.getIntValue() < lo || t.getIntValue() > hi)
        fail(name, line,
             "\"" + token + "\" is not a whole number from " + juce::String(lo) + " to " + juce::String(hi));
    return t.getIntValue();
}

// "3.1" as frame 3, output 1.
std::pair<int, int> socket(const juce::String& token, const juce::String& name, int line)
{
    // Without this test a plain "3" would serve as both frame and output, since
    // upToFirstOccurrenceOf returns the whole text when there is no dot. For "3.1.2" the output
    // part is "1.2", which whole() refuses.
    if (!token.containsChar('.'))
        fail(name, line, "a cable starts at FRAME.OUTPUT, got \"" + token + "\"");
    return {whole(token.upToFirstOccurrenceOf(".", false, false), name, line, 0, 15),
            whole(token.fromFirstOccurrenceOf(".", false, false), name, line, 0, 63)};
}

// Merges a block into an element that may already have content. Controls are matched by list and
// name and overwritten, so the last of two equal lines wins, while extra elements are always
// appended. Attributes go last and therefore replace any of the same name that the caller set
// before the call.
void addControls(juce::XmlElement& element, const BankBlock& block)
{
    for (const auto& control : block.controls)
    {
        auto* list = element.getChildByName(control.list);
        if (list == nullptr)
            list = element.createNewChildElement(control.list);
        auto* entry = list->getChildByAttribute("name", control.name);
        if (entry == nullptr)
        {
            // "combos" and "comboboxes" are separate lists, but the entries of both are tagged
            // "combo".
            entry = list->createNewChildElement(control.list == "sliders"   ? "slider"
                                                : control.list == "buttons" ? "button"
                                                                            : "combo");
            entry->setAttribute("name", control.name);
        }
        entry->setAttribute("value", control.value);
    }
    for (const auto& [tag, attributes] : block.elements)
    {
        auto* child = element.createNewChildElement(tag);
        for (int i = 0; i < attributes.size(); ++i)
            child->setAttribute(attributes.getAllKeys()[i], attributes.getAllValues()[i]);
    }
    for (const auto& [key, value] : block.attributes)
        element.setAttribute(key, value);
}
} // namespace

// The accepted values of a "category" line; parse() compares them with case, so "bass" is refused
// where "Bass" is taken.
const juce::StringArray& bankCategories()
{
    static const juce::StringArray list{"Bass",  "Lead",         "Pad",        "Keys",
                                        "Pluck", "Arp/Sequence", "Texture/FX", "Percussion"};
    return list;
}

BankSource BankSource::parse(const juce::String& text, const juce::String& fallbackName)
{
    BankSource source;
    source.name = fallbackName;
    // The block that control lines attach to. It points into a vector that may move its elements
    // when it grows, so each push_back of a frame or effect must be followed by setting it again.
    // Statements that set it to null end the block, and a control line after them is an error.
    BankBlock* block = nullptr;
    const auto lines = juce::StringArray::fromLines(text);
    for (int i = 0; i < lines.size(); ++i)
    {
        const int lineNumber = i + 1;
        // A "#" starts a comment anywhere in a line, so no value can contain one.
        const auto line = lines[i].upToFirstOccurrenceOf("#", false, false).trim();
        if (line.isEmpty())
            continue;
        // Only a space ends the keyword. A line without one is all keyword with an empty rest, as
        // for "nofx" or "mpe".
        const auto word = line.upToFirstOccurrenceOf(" ", false, false);
        const auto rest = line.fromFirstOccurrenceOf(" ", false, false).trim();
        auto tokens = juce::StringArray::fromTokens(rest, " ", "");
        tokens.removeEmptyStrings();
        // Checks a minimum only: surplus tokens raise no error here. It must come before any
        // access to the tokens it covers.
        const auto need = [&](int count)
        {
            if (tokens.size() < count)
                fail(fallbackName, lineNumber, "\"" + word + "\" needs " + juce::String(count) + " values");
        };

        if (word == "name")
            source.name = rest;
        else if (word == "category")
        {
            if (!bankCategories().contains(rest))
                fail(fallbackName, lineNumber, "unknown category \"" + rest + "\"");
            source.category = rest;
        }
        else if (word == "type")
            source.type = rest;
        else if (word == "character")
            source.character = rest;
        else if (word == "description")
            source.description = rest;
        else if (word == "loudness")
        {
            // The reason is whatever follows the two numbers: "loudness -20 -14 soft attack" gives
            // low -20, high -14 and "soft attack". The order of the two bounds is checked once all
            // lines are read.
            need(3);
            source.loudnessLow = number(tokens[0], fallbackName, lineNumber);
            source.loudnessHigh = number(tokens[1], fallbackName, lineNumber);
            tokens.removeRange(0, 2);
            source.loudnessReason = tokens.joinIntoString(" ");
        }
        else if (word == "drone")
        {
            need(1);
            source.droneReason = rest;
        }
        else if (word == "unpitched" || word == "detuned")
        {
            need(1);
            // The stored reason doubles as the mark that such a line was seen, which works because
            // need(1) guarantees it is not empty.
            if (source.offKeyReason.isNotEmpty())
                fail(fallbackName, lineNumber, "a patch is either unpitched or detuned, once");
            source.offKey = word;
            source.offKeyReason = rest;
        }
        else if (word == "claims")
        {
            need(1);
            // Flags add up over the names on a line and over several "claims" lines; none is ever
            // cleared.
            for (const auto& claim : tokens)
            {
                auto& c = source.claims;
                bool* flag = claim == "rises"                  ? &c.rises
                             : claim == "wide"                 ? &c.wide
                             : claim == "sustains"             ? &c.sustains
                             : claim == "wanders"              ? &c.wanders
                             : claim == "evolves"              ? &c.evolves
                             : claim == "opens"                ? &c.opens
                             : claim == "pressure-brightens"   ? &c.pressureBrightens
                             : claim == "pressure-keeps-level" ? &c.pressureKeepsLevel
                             : claim == "tuned"                ? &c.tuned
                                                               : nullptr;
                if (flag == nullptr)
                    fail(fallbackName, lineNumber,
                         "unknown claim \"" + claim +
                             "\" (rises, wide, sustains, wanders, evolves, opens, pressure-brightens, "
                             "pressure-keeps-level or tuned)");
                *flag = true;
            }
        }
        else if (word == "mpe")
            source.mpe = true;
        else if (word == "tuning")
        {
            need(1);
            // Path separators and a leading dot are refused, so the value stays a bare name and
            // cannot lead to another folder.
            if (rest.containsAnyOf("/\\") || rest.startsWithChar('.'))
                fail(fallbackName, lineNumber, "a tuning is a file name of the factory tunings");
            source.tuningFile = rest;
        }
        else if (word == "set")
        {
            need(2);
            // The value is the remainder of the line, not the second token, so it may contain
            // spaces.
            source.settings.emplace_back(tokens[0], rest.fromFirstOccurrenceOf(" ", false, false).trim());
            block = nullptr;
        }
        else if (word == "mod")
        {
            need(2);
            BankBlock b;
            b.index = whole(tokens[0], fallbackName, lineNumber, 0, 15);
            b.type = tokens[1];
            b.disabled = tokens.size() > 2 && tokens[2] == "off";
            source.frames.push_back(b);
            block = &source.frames.back();
        }
        else if (word == "fx")
        {
            // The index of an effect is not set here. The "out" and "gain" lines below tell the
            // two kinds of block apart by it: negative means effect, 0 or more means modulator
            // frame.
            need(1);
            BankBlock b;
            b.type = tokens[0];
            b.disabled = tokens.size() > 1 && tokens[1] == "off";
            source.effects.push_back(b);
            source.hasEffects = true;
            block = &source.effects.back();
        }
        else if (word == "nofx")
        {
            // With the flag set and no effects listed, applyTo() replaces the default's effect row
            // with an empty one. Without any "fx" or "nofx" line the default row stays as it is.
            source.hasEffects = true;
            block = nullptr;
        }
        else if (word == "cable")
        {
            need(2);
            BankCable cable;
            // Two forms: "cable 3.1 mod 5 NAME" runs from frame 3, output 1 to NAME on modulator
            // 5, while "cable 3.1 NAME" has no index and keeps the cable's default target. The
            // words "mod" and "fx" in second place always select the longer form.
            std::tie(cable.frame, cable.output) = socket(tokens[0], fallbackName, lineNumber);
            if (tokens[1] == "mod" || tokens[1] == "fx")
            {
                need(4);
                cable.target = tokens[1] == "mod" ? BankCable::Target::modulator : BankCable::Target::effect;
                cable.targetIndex = whole(tokens[2], fallbackName, lineNumber, 0, 15);
                cable.name = tokens[3];
            }
            else
                cable.name = tokens[1];
            source.cables.push_back(cable);
            block = nullptr;
        }
        else if (word == "slider" || word == "button" || word == "combo" || word == "box")
        {
            if (block == nullptr)
                fail(fallbackName, lineNumber, "\"" + word + "\" belongs below a \"mod\" or \"fx\" line");
            need(2);
            // Called for its check alone; the text itself is stored, so the state receives the
            // number exactly as it was written.
            number(tokens[1], fallbackName, lineNumber);
            const juce::String list = word == "slider"   ? "sliders"
                                      : word == "button" ? "buttons"
                                      : word == "combo"  ? "combos"
                                                         : "comboboxes";
            block->controls.push_back({list, tokens[0], tokens[1]});
        }
        else if (word == "out")
        {
            if (block == nullptr || block->index < 0)
                fail(fallbackName, lineNumber, "\"out\" belongs below a \"mod\" line");
            need(1);
            const double depth = number(tokens[0], fallbackName, lineNumber);
            if (depth < -1.0 || depth > 1.0)
                fail(fallbackName, lineNumber, "an output's depth lies in -1..1");
            // The position among the "out" lines is the output's number: the first becomes out_0,
            // the second out_1.
            block->outputs.push_back(depth);
        }
        else if (word == "gain")
        {
            if (block == nullptr || block->index >= 0)
                fail(fallbackName, lineNumber, "\"gain\" belongs below an \"fx\" line");
            need(1);
            number(tokens[0], fallbackName, lineNumber);
            block->gain = tokens[0];
        }
        else if (word == "element")
        {
            if (block == nullptr)
                fail(fallbackName, lineNumber, "\"element\" belongs below a \"mod\" or \"fx\" line");
            need(1);
            juce::StringPairArray attributes;
            for (int t = 1; t < tokens.size(); ++t)
            {
                if (!tokens[t].containsChar('='))
                    fail(fallbackName, lineNumber,
                         "element attributes are KEY=VALUE, got \"" + tokens[t] + "\"");
                // Split at the first "=", so "a=b=c" sets a to "b=c". Values cannot contain
                // spaces, as the line is already cut into tokens there.
                attributes.set(tokens[t].upToFirstOccurrenceOf("=", false, false),
                               tokens[t].fromFirstOccurrenceOf("=", false, false));
            }
            block->elements.emplace_back(tokens[0], attributes);
        }
        else if (word == "attr")
        {
            if (block == nullptr)
                fail(fallbackName, lineNumber, "\"attr\" belongs below a \"mod\" or \"fx\" line");
            need(2);
            block->attributes.emplace_back(tokens[0], tokens[1]);
        }
        else
            fail(fallbackName, lineNumber, "unknown statement \"" + word + "\"");
    }
    // These checks wait for the last line because a later statement can still replace the name or
    // the band. A bare "name" line clears the fallback name and ends up here.
    if (source.name.isEmpty())
        fail(fallbackName, 0, "no name");
    if (source.name.containsAnyOf("/\\:*?\"<>|") || source.name.startsWithChar('.'))
        fail(fallbackName, 0, "the name \"" + source.name + "\" cannot be a file name");
    // Equal bounds count as empty too.
    if (source.loudnessLow >= source.loudnessHigh)
        fail(fallbackName, 0, "the loudness band is empty");
    return source;
}

// The file name without its extension serves as the patch name until a "name" line replaces it,
// and it labels the error messages of parse().
BankSource BankSource::readFile(const juce::File& file)
{
    if (!file.existsAsFile())
        throw std::runtime_error(("no source file " + file.getFullPathName()).toStdString());
    return parse(file.loadFileAsString(), file.getFileNameWithoutExtension());
}

// Replaces whatever the element held; effects are numbered from effect_0 in the order of their
// "fx" lines.
void BankSource::writeEffects(juce::XmlElement& effectsElement) const
{
    effectsElement.deleteAllChildElements();
    int i = 0;
    for (const auto& fx : effects)
    {
        auto* element = effectsElement.createNewChildElement("effect_" + juce::String(i++));
        element->setAttribute("type", fx.type);
        if (fx.disabled)
            element->setAttribute("disabled", 1);
        addControls(*element, fx);
        // Written after addControls(), so a "gain" line wins over an "attr" line for the same
        // attribute.
        if (fx.gain.isNotEmpty())
            element->setAttribute("normalizedGain", fx.gain);
    }
}

// Works on a deep copy, so one default state can serve many sources. Throws when a setting is
// unknown or the modulation row is absent.
std::unique_ptr<juce::XmlElement> BankSource::applyTo(const juce::XmlElement& defaultState) const
{
    auto state = std::make_unique<juce::XmlElement>(defaultState);
    state->setAttribute("presetName", name);
    for (const auto& [key, value] : settings)
    {
        // Only attributes the default state already has can be set, which turns a misspelt key
        // into an error instead of a stray attribute.
        if (!state->hasAttribute(key))
            throw std::runtime_error((name + ": the state has no setting \"" + key + "\"").toStdString());
        state->setAttribute(key, value);
        // The default's scaled counterpart is not recomputed here, so it is removed rather than
        // left beside the new value.
        state->removeAttribute(key + "Scaled");
    }

    auto* modulation = state->getChildByName("modulation");
    if (modulation == nullptr)
        throw std::runtime_error("the default state has no modulation row");
    auto* mods = modulation->getChildByName("mods");
    for (const auto& frame : frames)
    {
        // Fills up to the wanted position so that child N is always there to edit or replace. With
        // two frames present and index 4, mod_2, mod_3 and mod_4 are added as "sine".
        while (mods->getNumChildElements() <= frame.index)
            mods->createNewChildElement("mod_" + juce::String(mods->getNumChildElements()))
                ->setAttribute("type", "sine");
        // A frame of the same type is edited in place, keeping its outputs unless the source gives them.
        auto* existing = mods->getChildElement(frame.index);
        if (existing->getStringAttribute("type") == frame.type && frame.outputs.empty())
        {
            addControls(*existing, frame);
            continue;
        }
        // From here the frame is built anew and nothing of the old one carries over: controls the
        // source does not name are absent from the element.
        auto* fresh = new juce::XmlElement("mod_" + juce::String(frame.index));
        fresh->setAttribute("type", frame.type);
        if (frame.disabled)
            fresh->setAttribute("disabled", 1);
        auto* outputs = fresh->createNewChildElement("outputs");
        for (size_t o = 0; o < frame.outputs.size(); ++o)
        {
            auto* out = outputs->createNewChildElement("out_" + juce::String((int)o));
            // Maps -1..1 onto 0..1: a depth of -1 gives 0, 0 gives 0.5 and 0.5 gives 0.75.
            out->setAttribute("scale", 0.5 * (frame.outputs[o] + 1.0)); // the depth knob's normalised value
            out->setAttribute("macroIndex", (int)o);
        }
        addControls(*fresh, frame);
        // Swapping in place keeps each frame's position equal to its index. The call deletes the
        // old element and the list takes ownership of the new one.
        mods->replaceChildElement(mods->getChildElement(frame.index), fresh);
    }

    if (!cables.empty())
    {
        auto* list = modulation->getChildByName("connections");
        if (list == nullptr)
            list = modulation->createNewChildElement("connections");
        for (const auto& cable : cables)
        {
            // Cables are added to those the default already has. The count is read before the
            // child is created, so with two present the next is connection_2.
            auto* c = list->createNewChildElement("connection_" + juce::String(list->getNumChildElements()));
            c->setAttribute("parameterXMLName", cable.name);
            // A cable with neither of these targets gets no input flag or index, only its name and
            // its source below.
            if (cable.target == BankCable::Target::effect)
            {
                c->setAttribute("effectParameterInput", 1);
                c->setAttribute("inputRowIndex", 0);
                c->setAttribute("inputEffectIndex", cable.targetIndex);
            }
            else if (cable.target == BankCable::Target::modulator)
            {
                c->setAttribute("modulationParameterInput", 1);
                c->setAttribute("inputModIndex", cable.targetIndex);
            }
            c->setAttribute("modIndex", cable.frame);
            c->setAttribute("outIndex", cable.output);
        }
    }

    if (hasEffects)
    {
        // The old row has to go before positions are counted below: removing it afterwards could
        // shift them, and keeping it would leave two rows of the same name.
        if (auto* old = state->getChildByName("effectRow_0"))
            state->removeChildElement(old, true);
        auto* row = new juce::XmlElement("effectRow_0");
        writeEffects(*row->createNewChildElement("effects"));
        // The row comes right after the modulation row, where the plug-in writes it.
        int at = 0;
        // Ends one past the modulation row: if that is the third child, `at` is 3, the index at
        // which the new row is inserted. The state owns the row from then on.
        for (auto* child : state->getChildIterator())
        {
            ++at;
            if (child == modulation)
                break;
        }
        state->insertChildElement(row, at);
    }
    return state;
}
} // namespace zezi::bank
