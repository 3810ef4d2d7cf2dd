// An effect's saved element and its preset files.
#include "effects/Effect.h"

#include "gui/EffectMeter.h"
#include "gui/controls/QMRadioCombo.h"
#include "gui/controls/QMParameterLabel.h"
#include "modulation/ControlStateXml.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComboBox.h"
#include "modulation/ModulationManager.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/presets/QMEffectPresetManager.h"
#include "processor/presets/QMFileNames.h"
#include "processor/state/QMFileWriter.h"
#include "processor/state/QMXmlReader.h"

#include <cmath>

namespace
{
// Deletes the first entry whose name matches, and leaves the list alone when there is none.
// Dropping an entry before the sliders read the list keeps its value from reaching them.
void removeFirstNamed(juce::XmlElement& list, const juce::String& name)
{
    if (auto* entry = list.getChildByAttribute("name", name))
        list.removeChildElement(entry, true);
}
} // namespace

// Writes the type, the on/off state, four lists of controls and the output gain. Controls without
// a parameter are skipped. "disabled" and "locked" are written only when they apply, so their
// absence means enabled and unlocked.
void Effect::writeToXml(juce::XmlElement& element)
{
    auto* manager = getManager();
    // Gives -1 as the macro number when the effect has no modulation manager, so an effect can be
    // saved without one.
    auto macroOf = [manager](const QMParamControl* control)
    {
        return manager != nullptr ? manager->getMacroAssignment(control) : -1;
    };

    element.setAttribute("type", id);
    if (!isEnabled())
        element.setAttribute("disabled", 1);

    auto* sliderList = element.createNewChildElement("sliders");
    for (auto* s : sliders)
        if (auto* p = s->getParameter())
            ControlStateXml::writeEntry(*sliderList, "slider", *p, macroOf(s->knob.get()));

    auto* buttonList = element.createNewChildElement("buttons");
    for (auto* b : buttons)
        if (auto* p = b->getParameter())
            ControlStateXml::writeEntry(*buttonList, "button", *p, macroOf(&b->getBinding()));

    // Radio combos go under "combos" and drop-down boxes under "comboboxes", though the entries of
    // both are tagged "combo". readFromXml finds each list by its own name, so the two must stay
    // distinct.
    auto* comboList = element.createNewChildElement("combos");
    for (auto* r : radioCombos)
        if (auto* p = r->getParameter())
        {
            auto* entry = comboList->createNewChildElement("combo");
            entry->setAttribute("name", p->xmlKey);
            // The item is stored as a whole number, the fraction cut off: 2.0 is saved as "2". The
            // drop-down boxes below keep theirs as a double.
            entry->setAttribute("value", juce::String((int)p->getScaledValue()));
            entry->setAttribute("namedValue", p->getCurrentValueText(1024));
            if (p->isLocked())
                entry->setAttribute("locked", 1);
        }

    auto* boxList = element.createNewChildElement("comboboxes");
    for (auto* c : comboBoxes)
        if (auto* p = c->getParameter())
        {
            auto* entry = boxList->createNewChildElement("combo");
            entry->setAttribute("name", p->xmlKey);
            entry->setAttribute("value", (double)p->getScaledValue());
            entry->setAttribute("namedValue", p->getItemText((int)p->getScaledValue()));
            if (p->isLocked())
                entry->setAttribute("locked", 1);
        }

    element.setAttribute("normalizedGain", (double)getFaderValue());
}

// Restores everything when the saved type equals this effect's id. When it differs, only the MIX
// slider and the output gain can carry over. Entries may be deleted from the element along the
// way, so callers that need it afterwards pass a copy.
void Effect::readFromXml(juce::XmlElement& element)
{
    const auto type = element.getStringAttribute("type");
    const bool mismatch = type != id;
    const bool special = id == "flange" || id == "phaser" || type == "flange" || type == "phaser";
    // Across different types MIX carries over only if one side is a flanger or phaser and this
    // effect is in neither category 0 nor 7. A saved "flange" read into a category 6 effect keeps
    // its mix; read into a category 7 effect, or a saved "chorus" read into "tremolo", it is
    // dropped.
    const bool dropMix = mismatch && (!special || category == 0 || category == 7);
    const auto* mixParameter = getMixSlider().getParameter();

    if (auto* sliderList = element.getChildByName("sliders"))
    {
        if (mismatch)
            removeFirstNamed(*sliderList, "Thresh");
        if (dropMix)
            removeFirstNamed(*sliderList, mixParameter->xmlKey);
        // With a matching type every slider reads its entry. Otherwise only a slider sharing the
        // mix parameter's key does, and that entry is already gone if dropMix was set.
        for (auto* s : sliders)
            if (!mismatch ||
                (s->getParameter() != nullptr && s->getParameter()->xmlKey == mixParameter->xmlKey))
                s->readFromXml(*sliderList);
    }

    // Buttons and combos have a meaning only within their own type, so another type's lists are
    // ignored.
    if (!mismatch)
    {
        if (auto* buttonList = element.getChildByName("buttons"))
            for (auto* b : buttons)
                b->readFromXml(*buttonList);
        if (auto* comboList = element.getChildByName("combos"))
            for (auto* r : radioCombos)
                r->readState(*comboList);
        if (auto* boxList = element.getChildByName("comboboxes"))
            for (auto* c : comboBoxes)
                c->readFromXml(*boxList);
    }

    // A missing, unreadable or non-finite gain reads as the fader's unity position; the number is kept in
    // double precision, so a saved 0.8 gives exactly unity again.
    double fader = unityFader;
    const auto text = element.getStringAttribute("normalizedGain");
    if (QMParameterLabel::isNumberText(text))
    {
        // Non-finite values and the absent marker keep the unity position, and the rest is held to
        // 0-1, so a saved 1.7 becomes 1.0.
        const double v = text.getDoubleValue();
        if (std::isfinite(v) && v != ControlStateXml::absentNumber)
            fader = juce::jlimit(0.0, 1.0, v);
    }
    // The meter is set without notifying its listeners, so faderValue has to be stored separately
    // to keep the two equal.
    getOutputMeter().setValue(fader, juce::dontSendNotification);
    faderValue.store(fader);
}

// The root tag is the effect's id, which loadPresetFile compares with its own, so a preset opens
// only in an effect of the same type.
juce::Result Effect::savePresetFile(const juce::File& file)
{
    juce::XmlElement root(id);
    writeToXml(root);
    return QMFileWriter::writeXml(root, file); // into an existing folder only
}

bool Effect::loadPresetFile(const juce::File& file)
{
    auto root = QMXmlReader::fromFile(file);
    // A rejected file changes only the preset name shown; the controls keep their values because
    // nothing has been read yet.
    if (root == nullptr || root->getTagName() != id)
    {
        presetManager->setCurrentName("Error Loading Preset");
        return false;
    }
    readFromXml(*root);
    presetManager->setCurrentName(QMFileNames::shownName(file));
    return true;
}
