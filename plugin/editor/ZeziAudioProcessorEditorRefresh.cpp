// The main panel's 50 ms tick, skins, painting, window hooks, mode texts, fonts and Panic.
#include "editor/ZeziAudioProcessorEditor.h"

#include "editor/ComponentTreeReport.h"
#include "editor/MixerModeTexts.h"
#include "editor/QMLogo.h"
#include "editor/QMPresetBrowser.h"
#include "editor/QMPresetMenu.h"
#include "editor/ZeziLogoArt.h"

#include "effects/EffectRow.h"
#include "gui/QMEffectButtonLookAndFeel.h"
#include "gui/QMEmbeddedTypefaces.h"
#include "gui/QMKeyboardManager.h"
#include "gui/QMRoundedComponent.h"
#include "gui/WaveformVisualizer.h"
#include "gui/controls/QMComboBoxLR_Large.h"
#include "gui/controls/QMLabeledSlider.h"
#include "gui/controls/QMRoundSVGButton.h"
#include "gui/controls/QMRoundSVGComboBox.h"
#include "modulation/ModulationManager.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "processor/QMPluginProcessor.h"
#include "processor/handoff/QMRequest.h"
#include "processor/options/QMOption.h"
#include "processor/options/QMOptionsStore.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "processor/state/QMFileWriter.h"
#include "synth/QMInstrument.h"
#include "synth/ZeziOscillatorBank.h"

#include <cmath>

namespace
{
using namespace MainPanelLayout;

// The knobs of an oscillator in the kinds' control positions (TUNE, SUB, CTRL1, CTRL2, CTRL3).
constexpr std::array<std::array<Element, 5>, 2> kindKnobs{
    {{osc1Tune, sub1Tune, osc1Ctrl1, osc1Ctrl2, osc1Ctrl3},
     {osc2Tune, sub2Tune, osc2Ctrl1, osc2Ctrl2, osc2Ctrl3}}};
// The position is the oscillator number, as in kindKnobs and banks, so index 0 must stay the first
// oscillator in all of them.
constexpr std::array<Element, 2> oscModeSelectors{osc1Mode, osc2Mode};
// setFonts turns the display flag on for these knobs. For sub1Tune, sub2Tune and mixSpecial that
// is a starting value only, because the tick sets their flags again from the selected modes.
constexpr std::array<Element, 9> bipolarAtStart{sub1Tune, sub2Tune, osc1Tune, osc2Tune,  duzorMix,
                                                pan,      osc1Pan,  osc2Pan,  mixSpecial};
// The alpha byte is zero, so text in this colour is fully transparent.
constexpr juce::uint32 quantizeTextColour = 0x00ffffff;

// A choice read as an integer; a value that names no integer reads as -1, which no table holds.
int truncatedChoice(float value)
{
    // The range is checked before the cast because converting a float that an int cannot hold is
    // undefined. The cast drops the fraction toward zero: 2.7 gives 2, and -0.5 passes the check
    // and gives 0.
    if (!std::isfinite(value) || value < -1.0f || value > 1.0e6f)
        return -1;
    return static_cast<int>(value);
}

// Has the function shape a QMRequest carries. The target must be the processor, which panic()
// passes, and the integer is not used.
void resetOnAudioThread(void* target, std::int32_t) noexcept
{
    static_cast<QMPluginProcessor*>(target)->resetModulationAndEffects();
}
} // namespace

// --- the tick -------------------------------------------------------------------------------------------

void ZeziAudioProcessorEditor::timerCallback()
{
    refreshAllControls();
    if (auto* rowManager = processor.modulationManager.get())
        rowManager->getGlobalSettings().refreshControls();
    if (auto* effects = shownEffectRow())
        effects->refreshAllControls();
    // Unforced, so it returns early until the DarkMode option changes and the widgets are not
    // recoloured on each tick.
    updateColourScheme(false);
    applyTooltipOption();
    // No tips while the browser is open.
    if (presetBrowser != nullptr)
        tooltipWindow->suppressed = presetBrowser->isVisible();
    if (auto* browser = getBrowser(); browser != nullptr && browser->isVisible())
        browser->followPresetFiles();
    // Must run before the next two calls: it selects each bank's mode, and they read the knob
    // flags and the unison support from banks[o]->selected.
    updateMixerControls();
    updateKnobFlags();
    updateEnableColours();
    if (presetBar != nullptr)
        presetBar->updatePresetName();
    // Comes last so that the report describes the panel as this tick leaves it.
    writeTreeReportIfAsked();
}

void ZeziAudioProcessorEditor::updateColourScheme(bool force)
{
    // A value that is not a number counts as dark.
    const auto* option = processor.findOption("DarkMode");
    // Only a value of exactly 0 selects the light skin. A missing option gives dark, and NaN
    // compares unequal to 0, so the negated test is true for it as well.
    const bool dark = option == nullptr || !(option->getValue() == 0.0f);
    if (dark == darkSkin && !force)
        return;
    if (dark)
    {
        darkSkin = true;
        // The scheme is switched before anything below takes a colour from it, such as
        // controlBackground for the transpose slider and the opacity test.
        colourScheme.setDarkMode(true);
        setSectionColour(juce::Colour(darkSectionColour));
        lookAndFeel->applyColourScheme();
    }
    else
    {
        applyLightScheme();
    }
    if (auto* rowManager = processor.modulationManager.get())
        rowManager->getGlobalSettings().transposeSlider.setColour(juce::Slider::rotarySliderFillColourId,
                                                                  colourScheme.controlBackground);
    // The background fills the whole editor, so nothing behind it is drawn under a repaint.
    setOpaque(colourScheme.controlBackground.isOpaque());
    applyColourScheme();
}

// Clears darkSkin, so an unforced updateColourScheme sees no change while the option stays at
// light. The widgets themselves are recoloured afterwards by applyColourScheme.
void ZeziAudioProcessorEditor::applyLightScheme()
{
    darkSkin = false;
    colourScheme.setDarkMode(false);
    lookAndFeel->applyColourScheme();
    setSectionColour(juce::Colour(lightSectionColour));
}

void ZeziAudioProcessorEditor::setSectionColour(juce::Colour colour)
{
    for (int s = 0; s < numSections; ++s)
        if (auto* section = getSection(static_cast<Section>(s)))
            section->setColour(juce::Slider::backgroundColourId, colour);
}

void ZeziAudioProcessorEditor::applyColourScheme()
{
    // The base class goes first so that the colours set below stand over whatever it sets, above
    // all the transparent text of the quantize selectors.
    QMPluginEditor::applyColourScheme();
    // The quantize selectors show their icon only.
    for (auto e : {quantOsc1, quantSub1, quantOsc2, quantSub2})
        if (elements[e] != nullptr)
            elements[e]->setColour(juce::ComboBox::textColourId, juce::Colour(quantizeTextColour));
    if (presetBar != nullptr)
        presetBar->applyColourScheme();
    if (logo != nullptr)
        logo->setLogoColour(colourScheme.text);
    updateModulationColours();
    if (auto* effects = shownEffectRow())
        effects->updateColours();
    if (auto* browser = getBrowser())
        browser->applyColourScheme();
    repaint();
}

// --- mode texts -----------------------------------------------------------------------------------------

void ZeziAudioProcessorEditor::fillModeMenus()
{
    // Modes are gathered into one submenu for each group name, in the order the names first
    // appear. Seven is the limit here: modes of an eighth group would be given neither an item nor
    // a submenu.
    juce::PopupMenu groups[7];
    juce::StringArray groupNames;
    for (int mode = 0; mode < ZeziOscillatorBank::numModes; ++mode)
    {
        const juce::String group = ZeziOscillatorBank::getModeGroup(mode);
        int g = groupNames.indexOf(group);
        if (g < 0)
        {
            // A name not met before takes the next free index, which is the list's size before the
            // name is added: with two names known, the third group gets index 2.
            g = groupNames.size();
            groupNames.add(group);
        }
        // Item IDs are the mode plus one because JUCE keeps ID 0 for "nothing selected". Mode 0 is
        // therefore item 1.
        if (g < 7)
            groups[g].addItem(mode + 1, ZeziOscillatorBank::getModeName(mode), true, false);
    }
    for (auto e : oscModeSelectors)
    {
        auto* box = getModeSelector(e);
        // Cleared without a notification so that refilling the menu is not taken for a choice of
        // mode.
        box->clear(juce::dontSendNotification);
        for (int g = 0; g < juce::jmin(7, groupNames.size()); ++g)
            box->getRootMenu()->addSubMenu(groupNames[g], groups[g]);
    }
}

void ZeziAudioProcessorEditor::updateMixerControls()
{
    const auto* mixParameter = getParameter(ZeziParameterIndex::mixMode);
    // A missing parameter reads as -1, the same as a value that names no integer, and so falls to
    // the branch for modes without texts.
    const int m = mixParameter != nullptr ? truncatedChoice(mixParameter->getModulatedValue()) : -1;
    auto* blend = getKnob(mixSpecial);
    auto* blendCaption = getCaption(mixSpecial);
    if (const auto* texts = MixerModeTexts::forMode(m))
    {
        blend->setDisplayFlag(texts->bipolar);
        blendCaption->setText(texts->caption, juce::dontSendNotification);
        blendCaption->setTooltip(texts->captionHelp);
        getModeSelector(mixMode)->setTooltip(texts->modeHelp);
    }
    else
    {
        blend->setDisplayFlag(false);
        blendCaption->setText(MixerModeTexts::otherCaption, juce::dontSendNotification);
    }

    const int modeParameters[] = {ZeziParameterIndex::osc1Mode, ZeziParameterIndex::osc2Mode};
    for (size_t o = 0; o < 2; ++o)
    {
        const auto* p = getParameter(modeParameters[o]);
        // A missing parameter selects mode 0. Both banks are set before the loops below, which
        // take labels and help from the selected mode.
        banks[o]->setMode(p != nullptr ? truncatedChoice(p->getModulatedValue()) : 0);
    }
    for (size_t o = 0; o < 2; ++o)
        for (size_t i = 0; i < 5; ++i)
            captions[kindKnobs[o][i]]->setText(banks[o]->selected->controlLabels[i],
                                               juce::dontSendNotification);
    // The captions above cover all five positions, while the tooltips are set in two passes: SUB
    // and the three CTRL knobs here, TUNE in the next loop.
    for (size_t o = 0; o < 2; ++o)
        for (size_t i = 1; i < 5; ++i)
            getKnob(kindKnobs[o][i])->setTooltip(banks[o]->selected->controlHelp[i]);
    for (size_t o = 0; o < 2; ++o)
        getKnob(kindKnobs[o][0])->setTooltip(banks[o]->selected->controlHelp[0]);
    for (size_t o = 0; o < 2; ++o)
        getModeSelector(oscModeSelectors[o])->setTooltip(banks[o]->selected->modeDescription);
}

void ZeziAudioProcessorEditor::updateKnobFlags()
{
    // TUNE has no entry in centredControls, so the index is one lower than the knob's position:
    // SUB at 1 reads entry 0 and CTRL3 at 4 reads entry 3. The TUNE knobs keep the flag setFonts
    // gave them.
    for (size_t o = 0; o < 2; ++o)
        for (size_t i = 1; i < 5; ++i)
            getKnob(kindKnobs[o][i])->setDisplayFlag(banks[o]->selected->centredControls[i - 1]);
}

void ZeziAudioProcessorEditor::updateEnableColours()
{
    // Reads the modulated value, so a switch moved by modulation is coloured by its effective
    // state. A missing parameter counts as off, and for the voice counts any value but 0 counts as
    // on.
    auto isOn = [this](int index)
    {
        const auto* p = getParameter(index);
        return p != nullptr && p->getModulatedValue() != 0.0f;
    };
    const bool on1 = isOn(ZeziParameterIndex::osc1Enable), on2 = isOn(ZeziParameterIndex::osc2Enable);
    const bool onF = isOn(ZeziParameterIndex::filterEnable), driveSwitch = isOn(ZeziParameterIndex::driveOn);
    const juce::Colour active(activeFill), inactive = colourScheme.inactive;
    auto fill = [this](Element e, juce::Colour c)
    {
        getKnob(e)->setColour(juce::Slider::rotarySliderFillColourId, c);
    };

    const bool on[] = {on1, on2};
    const int voiceCounts[] = {ZeziParameterIndex::osc1UniNum, ZeziParameterIndex::osc2UniNum};
    const Element gains[] = {gain1, gain2};
    for (size_t o = 0; o < 2; ++o)
    {
        const auto c = on[o] ? active : inactive;
        for (auto e : o == 0 ? osc1Knobs : osc2Knobs)
            fill(e, c);
        getModeSelector(oscModeSelectors[o])->setArrowColour(c);
        fill(gains[o], c);
        // The bars light up only if the mode supports unison, the voice count is not 0 and the
        // oscillator is on. The last condition is already in c, which is the inactive colour when
        // the oscillator is off.
        const auto u = banks[o]->selected->supportsUnison && isOn(voiceCounts[o]) ? c : inactive;
        // The bars lie in one flat array with six for each oscillator: indices 0 to 5 belong to
        // the first and 6 to 11 to the second.
        for (size_t i = 0; i < 6; ++i)
            unisonBars[o * 6 + i]->setColour(juce::Slider::rotarySliderFillColourId, u);
    }
    // The mix controls look active only while both oscillators are on.
    const auto cm = on1 && on2 ? active : inactive;
    fill(mixSpecial, cm);
    getModeSelector(mixMode)->setArrowColour(cm);
    const auto cf = onF ? active : inactive;
    fill(cutoff, cf);
    fill(res, cf);
    getModeSelector(filterMode)->setArrowColour(cf);
    // The drive knob needs its own switch and the filter: cf is already inactive when the filter
    // is off.
    fill(drive, driveSwitch ? cf : inactive);
}

// --- painting -------------------------------------------------------------------------------------------

void ZeziAudioProcessorEditor::paint(juce::Graphics& g)
{
    const auto background = colourScheme.controlBackground;
    g.fillAll(background);
    const float w = (float)getWidth(), h = (float)getHeight();
    // Brightness is judged by the red channel alone. A light background gets a radial shade from
    // the panel's centre, with the end colour reached at the distance of the corners.
    if (background.getRed() > lightBackgroundRedAbove)
    {
        juce::ColourGradient shade(juce::Colour(shadeCentre), w * 0.5f, h * 0.5f, juce::Colour(shadeCorner),
                                   0.0f, 0.0f, true);
        g.setGradientFill(shade);
        g.fillAll();
    }
    // Exactly one logo gets the visible position. A pure black background shows the dark version;
    // any other colour, even a very dark one, shows the light version.
    const bool black = background == juce::Colours::black;
    g.setColour(juce::Colours::black);
    paintLogo(g, true, black ? hiddenLogoX : logoX);
    paintLogo(g, false, black ? logoX : hiddenLogoX);
}

void ZeziAudioProcessorEditor::paintLogo(juce::Graphics& g, bool forLightBackground, int x)
{
    // Only the logo that shows is ever parsed.
    if (x == hiddenLogoX)
        return;
    // The drawing is parsed on its first paint and then kept. If parsing gives nothing the pointer
    // stays null, so the next paint tries again and this one draws no logo.
    auto& image = forLightBackground ? lightLogo : darkLogo;
    if (image == nullptr)
        image = ZeziLogoArt::make(forLightBackground);
    if (image != nullptr)
        image->drawWithin(g, juce::Rectangle<int>(x, logoImageY, logoImageWidth, logoImageHeight).toFloat(),
                          juce::RectanglePlacement::centred, 1.0f);
}

// --- window, listeners, fonts ---------------------------------------------------------------------------

void ZeziAudioProcessorEditor::windowOpened()
{
    QMPluginEditor::windowOpened();
    getScope()->start();
    getFilterDisplay()->start();
}

void ZeziAudioProcessorEditor::windowClosed()
{
    QMPluginEditor::windowClosed();
    // The panel's keys can no longer be let go once the window has closed, so notes held through
    // the keyboard manager are released here.
    releaseKeyboardNotes();
    // Undoes the starts in windowOpened, so the two displays do not go on running without a
    // window.
    getScope()->stop();
    getFilterDisplay()->stop();
    if (logo != nullptr)
        logo->hideCredits();
}

void ZeziAudioProcessorEditor::releaseKeyboardNotes()
{
    if (processor.modulationManager != nullptr)
        processor.modulationManager->getKeyboardManager().releaseAllNotes();
}

void ZeziAudioProcessorEditor::buttonClicked(juce::Button* button)
{
    if (button == getPanicButton())
        panic();
    else
        QMPluginEditor::buttonClicked(button);
}

void ZeziAudioProcessorEditor::comboBoxChanged(juce::ComboBox* comboBox)
{
    forwardComboBoxChange(comboBox);
}

// Turns the voices off directly from the calling thread but only posts the reset, as a function
// pointer with the processor as its target. Without a modulation manager nothing is posted and
// only the voices are handled.
void ZeziAudioProcessorEditor::panic()
{
    if (processor.instrument != nullptr)
        processor.instrument->turnOffAllVoices(false);
    // Modulator phases and effect memory belong to the audio thread: it resets them at its next step.
    if (auto* rowManager = processor.modulationManager.get())
        rowManager->postRequest(QMRequest{&resetOnAudioThread, &processor, 0});
}

// Besides the typefaces this sets the starting display flags. The knobs in bipolarAtStart must
// exist by now, since their pointers are used unchecked; the preset bar and the effect button look
// may still be missing.
void ZeziAudioProcessorEditor::setFonts()
{
    const auto regular = getEmbeddedRegularTypeface(), bold = getEmbeddedBoldTypeface();
    lookAndFeel->setTypeface1(regular, 1.0f);
    lookAndFeel->setTypeface4(regular, 1.0f);
    lookAndFeel->setTypeface3(regular, 1.4f);
    lookAndFeel->setTypeface2(regular, 1.0f);
    lookAndFeel->setTypeface5(bold, 1.0f);
    lookAndFeel->setTypeface6(bold, 1.4f);
    if (presetBar != nullptr)
    {
        presetBar->getButtonLook().buttonFont = regular;
        presetBar->getButtonLook().fontHeightScale = 1.4f;
    }
    if (effectButtonLook != nullptr)
    {
        // This look is a separate object, so the typefaces and the 1.4 factor of slots 3 and 6 are
        // repeated from the main look and have to be changed in both places.
        effectButtonLook->setTypeface3(regular, 1.4f);
        effectButtonLook->setTypeface6(bold, 1.4f);
    }
    lookAndFeel->hideToggleSquare = true;
    for (auto e : bipolarAtStart)
        getKnob(e)->setDisplayFlag(true);
}

void ZeziAudioProcessorEditor::writeTreeReportIfAsked()
{
    // Written whenever the shown tree changes, for a host that sees the editor only as a foreign window.
    if (treeReportFile == juce::File() || !isShowing())
        return;
    auto tree = ComponentTreeReport::describe(*this);
    // The host sees the window only: the panel's scale tells it how the design units map to it.
    tree->setAttribute("scale", static_cast<double>(getTransform().mat00));
    // The attribute is left out altogether when there are no alerts.
    if (const auto alerts = ComponentTreeReport::describeAlerts(); alerts.isNotEmpty())
        tree->setAttribute("alerts", alerts);
    const auto report = tree->toString();
    // lastTreeReport holds only text that was written successfully. An unchanged tree therefore
    // costs no file access, and after a failed write the texts still differ, so the next tick
    // tries again.
    if (report == lastTreeReport)
        return;
    // Whole or not at all: a reader never takes a report cut short for the tree.
    if (QMFileWriter::replace(treeReportFile, report).wasOk())
        lastTreeReport = report;
}
