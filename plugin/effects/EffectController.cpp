/*
 * Runs the header bar of one frame and swaps the effect the frame shows. Effects are built by type
 * number and handed to the row, which owns them; this class keeps a plain pointer to the current
 * one. A change of type, a re-creation and a restore all pass through replaceEffect, which builds
 * the new effect first and then leaves the old one to fade out in the row, while values travel
 * between the two as XML. Two flags tell the row what an effect that is off means: kept, it is
 * switched off and stays; not kept, it is leaving.
 */
#include "effects/EffectController.h"

#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectRow.h"
#include "effects/EffectTypeTable.h"
#include "effects/types/AutoCompressorEffect.h"
#include "effects/types/BasicFilterEffect.h"
#include "effects/types/BitcrushEffect.h"
#include "effects/types/ChebyshevEffect.h"
#include "effects/types/ChorusEffect.h"
#include "effects/types/CombFilterEffect.h"
#include "effects/types/CompressorEffect.h"
#include "effects/types/ContrastEffect.h"
#include "effects/types/DattorroVerbEffect.h"
#include "effects/types/DiffuseEffect.h"
#include "effects/types/EQ3Effect.h"
#include "effects/types/FlangeEffect.h"
#include "effects/types/FrequencyShiftEffect.h"
#include "effects/types/GlitchShiftEffect.h"
#include "effects/types/GranulatorEffect.h"
#include "effects/types/InstantDelayEffect.h"
#include "effects/types/LadderFilterEffect.h"
#include "effects/types/LeslieEffect.h"
#include "effects/types/LimiterEffect.h"
#include "effects/types/MixUtilityEffect.h"
#include "effects/types/MultitapEffect.h"
#include "effects/types/NoiseGateEffect.h"
#include "effects/types/OGVerbEffect.h"
#include "effects/types/OnePoleFilterEffect.h"
#include "effects/types/OverdriveEffect.h"
#include "effects/types/PannerEffect.h"
#include "effects/types/PhaserEffect.h"
#include "effects/types/PitchDelayEffect.h"
#include "effects/types/PitchShiftEffect.h"
#include "effects/types/PulsarEffect.h"
#include "effects/types/ResonatorBankEffect.h"
#include "effects/types/ReverseDelayEffect.h"
#include "effects/types/RingModulatorEffect.h"
#include "effects/types/SaturationEffect.h"
#include "effects/types/SchroederVerbEffect.h"
#include "effects/types/StereoImageEffect.h"
#include "effects/types/StutterEffect.h"
#include "effects/types/TapeDelayEffect.h"
#include "effects/types/TremoloEffect.h"
#include "effects/types/VeskRectifyEffect.h"
#include "effects/types/VeskShapeEffect.h"
#include "effects/types/VibratoEffect.h"
#include "effects/types/WavefoldEffect.h"
#include "effects/types/WavesetEffect.h"
#include "gui/QMLookAndFeel.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectConnections.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"
#include "processor/presets/QMEffectPresetManager.h"

namespace
{
// The actions are negative so that they cannot meet the other ids of the same menu: 0 is a menu
// closed without a choice, 1 to 44 are effect types, and 45 upwards are presets.
enum MenuItem
{
    savePreset = -1,
    savePresetAs = -2,
    loadPreset = -3,
    deletePreset = -4,
    resetToDefaults = -5,
    randomizePreset = -6,
    removeEffect = -7,
    duplicateEffect = -8,
    cutEffect = -9,
    copyEffect = -10,
    pasteEffect = -11,
    lockEffect = -12,
    unlockEffect = -13
};
// One above the 44 type numbers. handleMenuResult tests the type range first, so with a 45th type
// in the table item 45 would change the type instead of loading a preset: this number has to move
// up with the table.
constexpr int firstPresetItem = 45;
constexpr float overOpacity = 0.5f;
constexpr float powerOverOpacity = 0.8f;
constexpr float downOpacity = 0.5f;

// The basic filter has no case of its own: its number ends in the default, and so does any number
// without a case. A type added to the table but not here would therefore quietly build a basic
// filter, while the controller still took its type number from the table.
std::unique_ptr<Effect> buildEffect(int type, EffectRow* row, EffectComponent* frame)
{
    switch (type)
    {
    case EffectTypeTable::combFilter:
        return std::make_unique<CombFilterEffect>(row, frame);
    case EffectTypeTable::ladderFilter:
        return std::make_unique<LadderFilterEffect>(row, frame);
    case EffectTypeTable::onePoleFilter:
        return std::make_unique<OnePoleFilterEffect>(row, frame);
    case EffectTypeTable::flange:
        return std::make_unique<FlangeEffect>(row, frame);
    case EffectTypeTable::freqShift:
        return std::make_unique<FrequencyShiftEffect>(row, frame);
    case EffectTypeTable::phaser:
        return std::make_unique<PhaserEffect>(row, frame);
    case EffectTypeTable::ringMod:
        return std::make_unique<RingModulatorEffect>(row, frame);
    case EffectTypeTable::rotary:
        return std::make_unique<LeslieEffect>(row, frame);
    case EffectTypeTable::tremolo:
        return std::make_unique<TremoloEffect>(row, frame);
    case EffectTypeTable::vibrato:
        return std::make_unique<VibratoEffect>(row, frame);
    case EffectTypeTable::chorus:
        return std::make_unique<ChorusEffect>(row, frame);
    case EffectTypeTable::pulsar:
        return std::make_unique<PulsarEffect>(row, frame);
    case EffectTypeTable::resonatorBank:
        return std::make_unique<ResonatorBankEffect>(row, frame);
    case EffectTypeTable::stutter:
        return std::make_unique<StutterEffect>(row, frame);
    case EffectTypeTable::pitchShift:
        return std::make_unique<PitchShiftEffect>(row, frame);
    case EffectTypeTable::tapeDelay:
        return std::make_unique<TapeDelayEffect>(row, frame);
    case EffectTypeTable::glitchShift:
        return std::make_unique<GlitchShiftEffect>(row, frame);
    case EffectTypeTable::chebyshev:
        return std::make_unique<ChebyshevEffect>(row, frame);
    case EffectTypeTable::contrast:
        return std::make_unique<ContrastEffect>(row, frame);
    case EffectTypeTable::veskRectify:
        return std::make_unique<VeskRectifyEffect>(row, frame);
    case EffectTypeTable::veskShape:
        return std::make_unique<VeskShapeEffect>(row, frame);
    case EffectTypeTable::saturation:
        return std::make_unique<SaturationEffect>(row, frame);
    case EffectTypeTable::waveset:
        return std::make_unique<WavesetEffect>(row, frame);
    case EffectTypeTable::autoCompressor:
        return std::make_unique<AutoCompressorEffect>(row, frame);
    case EffectTypeTable::compressor:
        return std::make_unique<CompressorEffect>(row, frame);
    case EffectTypeTable::limiter:
        return std::make_unique<LimiterEffect>(row, frame);
    case EffectTypeTable::noiseGate:
        return std::make_unique<NoiseGateEffect>(row, frame);
    case EffectTypeTable::bitcrush:
        return std::make_unique<BitcrushEffect>(row, frame);
    case EffectTypeTable::overdrive:
        return std::make_unique<OverdriveEffect>(row, frame);
    case EffectTypeTable::wavefold:
        return std::make_unique<WavefoldEffect>(row, frame);
    case EffectTypeTable::eq3:
        return std::make_unique<EQ3Effect>(row, frame);
    case EffectTypeTable::mixUtility:
        return std::make_unique<MixUtilityEffect>(row, frame);
    case EffectTypeTable::panner:
        return std::make_unique<PannerEffect>(row, frame);
    case EffectTypeTable::stereoImage:
        return std::make_unique<StereoImageEffect>(row, frame);
    case EffectTypeTable::instantDelay:
        return std::make_unique<InstantDelayEffect>(row, frame);
    case EffectTypeTable::multitap:
        return std::make_unique<MultitapEffect>(row, frame);
    case EffectTypeTable::pitchDelay:
        return std::make_unique<PitchDelayEffect>(row, frame);
    case EffectTypeTable::reverseDelay:
        return std::make_unique<ReverseDelayEffect>(row, frame);
    case EffectTypeTable::granulator:
        return std::make_unique<GranulatorEffect>(row, frame);
    case EffectTypeTable::deepReverb:
        return std::make_unique<OGVerbEffect>(row, frame);
    case EffectTypeTable::lofiReverb:
        return std::make_unique<SchroederVerbEffect>(row, frame);
    case EffectTypeTable::calvexReverb:
        return std::make_unique<DattorroVerbEffect>(row, frame);
    case EffectTypeTable::diffuse:
        return std::make_unique<DiffuseEffect>(row, frame);
    default:
        return std::make_unique<BasicFilterEffect>(row, frame);
    }
}

// The pins a control shows under the frame: sliders' and the shown pins of modulated buttons.
PinComponent* shownButtonPin(ModulationButton* b)
{
    // The cast gives null for a button of another class and for a null pointer alike, so both
    // count as having no pin to show.
    auto* modulated = dynamic_cast<EffectButtonModulated*>(b);
    return modulated != nullptr && modulated->showPin ? modulated->getPin() : nullptr;
}

} // namespace

EffectController::EffectController(EffectRow& r, EffectComponent& f, int t, bool enabled) : row(r), frame(f)
{
    setSize(EffectComponent::startWidth, EffectComponent::height);
    // Built before the menu and the title, since both read the effect: buildEffectMenu asks its
    // preset manager for the preset submenus and refreshTitle asks for its name.
    effect = createEffect(t, enabled);
    lookAndFeel = std::make_unique<QMLookAndFeel>();
    lookAndFeel->colourScheme = &row.getProcessor().colourScheme;
    effectMenu.setLookAndFeel(lookAndFeel.get());
    buildEffectMenu();
    // Taken from the table's entry rather than from t, so that the previous and next buttons step
    // from a number the table holds.
    type = EffectTypeTable::find(t).number;

    for (auto* b : {&titleButton, &powerButton, &menuButton, &previousButton, &nextButton})
    {
        addAndMakeVisible(*b);
        b->addListener(this);
    }
    titleButton.setName("TitleButton");
    powerButton.setName("PowerButton");
    menuButton.setName("MenuButton");
    previousButton.setName("PreviousButton");
    nextButton.setName("NextButton");
    powerButton.setClickingTogglesState(true);
    // The toggle is inverted: on means the effect is off. It is set without a notification because
    // createEffect has already applied the switch, and buttonClicked would apply it a second time.
    powerButton.setToggleState(!enabled, juce::dontSendNotification);

    addAndMakeVisible(titleLabel);
    titleLabel.setJustificationType(juce::Justification::centredLeft);
    titleLabel.setEditable(false, false, false);
    titleLabel.setFont(juce::Font(titleFontSize, juce::Font::bold));
    titleLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    titleLabel.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    titleLabel.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    titleLabel.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    // The label only shows the text. Clicks pass through it, so it takes none away from what
    // shares its place.
    titleLabel.setInterceptsMouseClicks(false, false);

    refreshTitle();
    updateLayout();
}

EffectController::~EffectController()
{
    // lookAndFeel is declared after effectMenu and so is destroyed before it; the menu has to let
    // go of it here.
    effectMenu.setLookAndFeel(nullptr);
    for (auto* b : {&titleButton, &powerButton, &menuButton, &previousButton, &nextButton})
        b->removeListener(this);
    // The effect stays with the row; only this controller's children leave.
    if (effect != nullptr)
        removeChildComponent(effect);
}

// --- the factory ---------------------------------------------------------------------------------------

Effect* EffectController::createEffect(int t, bool enabled)
{
    // Builds the effect and passes its ownership to the row, which sorts it into the processing
    // order. The member effect is not touched: the caller stores the returned pointer, and during
    // a replacement the old and the new effect are both in the order.
    std::unique_ptr<Effect> made;
    {
        // The instance's domain and seeds, whichever edit builds the effect.
        const QMPluginProcessor::BuildScope scope(row.getProcessor());
        made = buildEffect(t, &row, &frame);
    }
    // Switched off before the audio side can reach it: it never fades in.
    if (!enabled)
    {
        made->setActiveImmediately(false);
        // Without the keep flag the row would take an effect that is off for a removed one, and
        // collectRetired would drop it as soon as the audio side had been idle for a while.
        made->setKeep(true);
    }
    // Read before the move, which leaves made empty. The object stays alive after that because the
    // row holds it, even past its removal, until collectRetired lets it go.
    auto* raw = made.get();
    row.addToProcessingOrder(std::move(made));
    return raw;
}

int EffectController::effectTypeFromId(const juce::String& id)
{
    return EffectTypeTable::numberForId(id);
}

void EffectController::replaceEffect(int t, juce::XmlElement* xml, bool enabled)
{
    // The old effect is remembered first and leaves last: the new one has to exist before
    // connections can be moved to it, and the row needs the old one to play its fade. With a null
    // xml the new effect keeps its own starting values and no connections are moved.
    auto* old = effect;
    auto* fresh = createEffect(t, enabled);
    type = EffectTypeTable::find(t).number;
    if (xml != nullptr && fresh != nullptr)
    {
        // Connections go over before the values are read, and only where a manager exists to hold
        // them.
        if (old != nullptr && row.getManager() != nullptr)
            EffectConnections::move(*row.getManager(), *old, *fresh);
        fresh->readFromXml(*xml);
    }
    if (old != nullptr)
    {
        // Off and not kept together mark the old effect as leaving. It is not deleted here: the
        // audio side may be playing it, so the row retires it after its fade.
        old->setActive(false);
        old->setKeep(false);
    }
    powerButton.setToggleState(!enabled, juce::dontSendNotification);
    // An effect that comes in switched on means the row is no longer wholly off, so the strip's
    // button for that is released.
    if (enabled)
        row.switchOffDisableAll();
    if (old != nullptr)
    {
        removeChildComponent(old);
        // showEffectPins makes the pins children of this controller, not of the effect. Taking out
        // the effect alone would leave them standing under the new one.
        for (auto* s : old->getSliders())
            if (auto* pin = s->getPin())
                removeChildComponent(pin);
        for (auto* b : old->getButtons())
            if (auto* pin = shownButtonPin(b))
                removeChildComponent(pin);
    }
    effect = fresh;
    // The row lays out all its frames, as the new effect may have another width, and takes the
    // frame's colour from the new category.
    row.updateLayout();
}

void EffectController::changeEffectType(int t)
{
    if (effect == nullptr)
        return;
    // The element carries the values from the old effect to the new one, whatever its type. As
    // enabled is left at its default, the new effect is built switched on even where the old one
    // was off.
    juce::XmlElement element("newEffect");
    effect->writeToXml(element);
    replaceEffect(t, &element);
    refreshTitle();
}

void EffectController::recreateEffect()
{
    if (effect == nullptr)
        return;
    // The row sorts an effect in when it is added and does not sort again, so a moved frame needs
    // its effect built anew. The frame's index must be set before this call.
    juce::XmlElement element("newEffect");
    effect->writeToXml(element);
    // A moved effect keeps its switch: one switched off stays off.
    replaceEffect(effectTypeFromId(effect->getId()), &element, effect->isEnabled());
    refreshTitle();
}

void EffectController::restoreFromXml(juce::XmlElement& element)
{
    // No element is passed on, as readFromXml below reads it along with the disabled flag, which
    // replaceEffect does not look at. The effect starts switched on until that flag is read.
    replaceEffect(effectTypeFromId(element.getStringAttribute("type")), nullptr);
    readFromXml(element);
}

void EffectController::readFromXml(juce::XmlElement& element)
{
    refreshTitle();
    if (effect == nullptr)
        return;
    effect->readFromXml(element);
    // A missing attribute counts as enabled and leaves the switch as it stands. The toggle is set
    // without a notification, so the two flags have to be set here by hand, just as a click would
    // set them.
    if (element.getBoolAttribute("disabled", false))
    {
        powerButton.setToggleState(true, juce::dontSendNotification);
        effect->setActive(false);
        effect->setKeep(true);
    }
}

int EffectController::previousType(int t)
{
    // Type numbers start at 1: from 1 the step gives 0 and wraps to 44, from 5 it gives 4.
    return t - 1 <= 0 ? EffectTypeTable::numTypes : t - 1;
}

int EffectController::nextType(int t)
{
    // From 44 the step gives 45, which is past the end, and wraps to 1.
    return t + 1 > EffectTypeTable::numTypes ? 1 : t + 1;
}

// --- buttons and menu ----------------------------------------------------------------------------------

void EffectController::buttonClicked(juce::Button* button)
{
    if (effect == nullptr)
        return;
    if (button == &powerButton)
    {
        // A click has already flipped the toggle, so this is the new state: on switches the effect
        // off. EffectRow::setAllEnableButtons arrives here too, through the notification it sends
        // with each toggle it changes.
        if (powerButton.getToggleState())
        {
            effect->setActive(false);
            effect->setKeep(true);
        }
        else
        {
            row.switchOffDisableAll();
            // Enabled first, keep flag second: the other way round the effect would for a moment
            // be off and not kept, which is how a leaving effect looks to the row.
            effect->setActive(true);
            effect->setKeep(false);
        }
        frame.setFrameColour(getCategoryColour());
        effect->applyColours();
        refreshIconColour();
    }
    else if (button == &previousButton)
        changeEffectType(previousType(type));
    else if (button == &nextButton)
        changeEffectType(nextType(type));
    else if (button == &menuButton)
    {
        // Built again for each opening, because the paste item depends on what the row can paste
        // at that moment and the preset lists may have changed.
        buildEffectMenu();
        lookAndFeel->applyColourScheme();
        // The menu returns at once and answers later. The frame can be removed while it is open,
        // so the callback looks the controller up through a weak reference and drops the answer if
        // it is gone.
        juce::WeakReference<EffectController> self(this);
        effectMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&menuButton),
                                 [self](int result)
                                 {
                                     if (auto* c = self.get())
                                         c->handleMenuResult(result);
                                 });
    }
}

void EffectController::buildEffectMenu()
{
    effectMenu.clear();
    // Has to come first: this call clears the menu it is given, and would wipe out items added
    // before it.
    EffectRow::buildEffectTypeMenu(effectMenu);
    effectMenu.addSeparator();
    effectMenu.addItem(savePreset, "Save Preset");
    effectMenu.addItem(savePresetAs, "Save Preset As...");
    effectMenu.addItem(loadPreset, "Load Preset");
    effectMenu.addItem(deletePreset, "Delete Preset");
    effectMenu.addItem(resetToDefaults, "Reset to Defaults");
    effectMenu.addItem(randomizePreset, "Randomize Preset");
    effectMenu.addItem(cutEffect, "Cut Effect");
    effectMenu.addItem(copyEffect, "Copy Effect");
    effectMenu.addItem(pasteEffect, "Paste Effect", row.canPasteEffect());
    effectMenu.addItem(duplicateEffect, "Duplicate Effect");
    effectMenu.addItem(removeEffect, "Remove Effect");
    effectMenu.addItem(lockEffect, "Lock Effect");
    effectMenu.addItem(unlockEffect, "Unlock Effect");
    if (effect == nullptr)
        return;
    auto& presets = effect->getPresetManager();
    // The lists are read anew before the two submenus are made from them.
    presets.refresh();
    effectMenu.addSeparator();
    effectMenu.addSubMenu("Factory Presets", presets.getFactoryPresetsMenu());
    effectMenu.addSubMenu("User Presets", presets.getUserPresetsMenu());
}

// Sorts the id by range: 0 is a closed menu, 1 to 44 change the type, 45 and above go to the
// preset manager, and negative ids are the actions below. A preset id is passed on less one, so
// item 45 arrives as 44.
void EffectController::handleMenuResult(int itemId)
{
    if (itemId == 0 || effect == nullptr)
        return;
    if (itemId >= 1 && itemId <= EffectTypeTable::numTypes)
    {
        changeEffectType(itemId);
        return;
    }
    auto& presets = effect->getPresetManager();
    if (itemId >= firstPresetItem)
    {
        presets.loadPresetByMenuId(itemId - 1);
        return;
    }
    switch (itemId)
    {
    case savePreset:
        presets.saveCurrentPreset();
        break;
    case savePresetAs:
        presets.savePresetAs();
        break;
    case loadPreset:
        presets.loadPresetWithChooser();
        break;
    case deletePreset:
        presets.deleteCurrentPreset();
        break;
    case resetToDefaults:
        effect->resetToDefaults();
        break;
    case randomizePreset:
        effect->randomize();
        break;
    case removeEffect:
        // This destroys the frame and with it this controller, while its own method is still
        // running. Nothing after the call may touch a member.
        row.removeEffect(&frame, true);
        break;
    case duplicateEffect:
        row.duplicateEffect(&frame);
        break;
    case cutEffect:
        row.cutEffect(&frame);
        break;
    case copyEffect:
        row.copyEffect(&frame);
        break;
    case pasteEffect:
        row.pasteEffect();
        break;
    case lockEffect:
        effect->setAllLocked(true);
        break;
    case unlockEffect:
        effect->setAllLocked(false);
        break;
    default:
        break;
    }
}

// --- look ----------------------------------------------------------------------------------------------

void EffectController::refreshTitle()
{
    if (effect == nullptr)
        return;
    titleLabel.setText(effect->getDisplayName(), juce::dontSendNotification);
    titleLabel.setTooltip(effect->getHelpText());
}

void EffectController::refreshIconColour()
{
    // The colour is looked up from the frame through its parents. Drawing four images is costly
    // next to comparing a colour, so they are drawn again only when it differs.
    const auto colour = frame.findColour(juce::Slider::rotarySliderFillColourId, true);
    if (colour != iconColour)
    {
        iconColour = colour;
        rebuildButtonImages();
    }
}

void EffectController::rebuildButtonImages()
{
    // Each icon is drawn on a clear square of 28 pixels, twice the button's 14, and scaled down by
    // the button, which keeps it sharp on a display of double density.
    auto make = [this](auto draw)
    {
        juce::Image image(juce::Image::ARGB, iconSize, iconSize, true);
        juce::Graphics g(image);
        g.setColour(iconColour);
        draw(g);
        return image;
    };
    powerImage = make([](juce::Graphics& g) { g.fillEllipse(2.0f, 2.0f, 24.0f, 24.0f); });
    menuImage = make(
        [](juce::Graphics& g)
        {
            // Three bars of height 2 at 2, 13 and 24: the gaps are 9 each, and 2 pixels stay free
            // above and below.
            for (float y : {2.0f, 13.0f, 24.0f})
                g.fillRect(2.0f, y, 24.0f, 2.0f);
        });
    previousImage = make(
        [](juce::Graphics& g)
        {
            // Two strokes form an arrow pointing left. Each runs 1.4 past the middle height of 14,
            // to 15.4 and 12.6, so that they cross and close the tip. The next arrow is the same
            // drawing mirrored: 28 - 25.2 gives 2.8, and 28 - 4 gives 24.
            g.drawLine(25.2f, 0.0f, 4.0f, 15.4f, 4.0f);
            g.drawLine(4.0f, 12.6f, 25.2f, 28.0f, 4.0f);
        });
    nextImage = make(
        [](juce::Graphics& g)
        {
            g.drawLine(2.8f, 0.0f, 24.0f, 15.4f, 4.0f);
            g.drawLine(24.0f, 12.6f, 2.8f, 28.0f, 4.0f);
        });
    auto set = [](juce::ImageButton& b, const juce::Image& image, float over)
    {
        // The clear overlay colours leave the icon untinted, so the states differ in opacity
        // alone. The last 0 turns off the test for transparent pixels: a click between the menu's
        // bars still counts.
        b.setImages(false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, over,
                    juce::Colours::transparentBlack, image, downOpacity, juce::Colours::transparentBlack,
                    0.0f);
    };
    set(powerButton, powerImage, powerOverOpacity);
    set(menuButton, menuImage, overOpacity);
    set(previousButton, previousImage, overOpacity);
    set(nextButton, nextImage, overOpacity);
}

juce::Colour EffectController::getCategoryColour() const
{
    return EffectTypeTable::categoryColour(effect != nullptr ? effect->getCategory() : 0);
}

void EffectController::applyColours()
{
    const auto* manager = row.getManager();
    if (manager != nullptr && manager->colourScheme != nullptr)
    {
        titleLabel.setColour(juce::Label::textColourId, manager->colourScheme->textColour());
        titleLabel.setColour(juce::TextEditor::textColourId, manager->colourScheme->textColour());
    }
    if (effect != nullptr)
        effect->applyColours();
}

void EffectController::showEffectPins()
{
    const bool m = frame.isMinimised();
    auto placePin = [this](juce::Component& control, PinComponent* pin)
    {
        // A pin is placed for a visible control only, since its position comes from the control's
        // bounds.
        if (pin == nullptr || !control.isVisible())
            return;
        if (pin->getParentComponent() != this)
            addAndMakeVisible(*pin);
        // The pin is centred under its control, with its middle pinBottomOffset above the bottom
        // edge. A control at 20 that is 30 wide has its centre at 35, so a pin 10 wide starts at
        // 30; at height 144 a pin 10 high starts at 144 - 5 - 16 = 123, with its middle at 128.
        const auto centre = control.getBounds().getCentreX() + effect->getX();
        pin->setTopLeftPosition(centre - pin->getWidth() / 2,
                                getHeight() - pin->getHeight() / 2 - pinBottomOffset);
    };
    for (auto* s : effect->getSliders())
    {
        // Set before the pin is placed, because placePin reads the slider's visibility and bounds.
        if (s->isMinimised() != m)
            s->setMinimised(m, true);
        placePin(*s, s->getPin());
    }
    for (auto* b : effect->getButtons())
        if (auto* pin = shownButtonPin(b))
        {
            if (b->isMinimised() != m)
                b->QMMinimizableComponent::setMinimised(false, true);
            placePin(*b, pin);
        }
}

void EffectController::updateLayout()
{
    // Lays out the header, the effect and the pins for four cases: the row open or compact sets
    // the height, the frame open or collapsed sets which controls show. It may be repeated at
    // will, as each position is worked out afresh.
    if (effect == nullptr)
        return;
    const int h = frame.isRowMinimised() ? EffectComponent::compactHeight : EffectComponent::height;
    const bool m = frame.isMinimised();

    if (effect->getParentComponent() != this)
        addAndMakeVisible(*effect);
    effect->setVisible(true);
    // A newly added effect lies above its siblings and starts at the top edge, so the header would
    // be covered. The title button comes last and ends up in front of the label.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &titleLabel, &powerButton, &menuButton, &previousButton, &nextButton, &titleButton})
        c->toFront(false);

    effect->setMinimised(m, false);
    effect->setBounds(effect->getX(), effect->getY(), effect->getWidth(), h);
    // The effect brings its own width and gets just its height from here. The controller follows
    // it but stays at least 200 wide: an effect of 150 gives 200, one of 260 gives 260.
    setBounds(getX(), getY(), juce::jmax(effect->getWidth(), minimumWidth), h);
    effect->setTopLeftPosition(0, 0);

    previousButton.setVisible(!m);
    nextButton.setVisible(!m);
    menuButton.setVisible(!m);

    // Needed here too: on the first layout, from the constructor, refreshIconColour has not run
    // and the buttons have no images yet.
    rebuildButtonImages();
    for (auto* b : {&powerButton, &menuButton, &previousButton, &nextButton})
        b->setSize(buttonSize, buttonSize);
    // From the left: power at 6 to 20, previous at 23 to 37, next at 40 to 54. The menu button is
    // set from the right edge, at 180 in a controller 200 wide.
    powerButton.setTopLeftPosition(powerX, buttonY);
    previousButton.setTopLeftPosition(powerButton.getRight() + buttonGap, buttonY);
    nextButton.setTopLeftPosition(previousButton.getRight() + buttonGap, buttonY);
    menuButton.setTopLeftPosition(getWidth() - menuRightMargin - buttonSize, buttonY);

    titleLabel.setFont(juce::Font(m ? minimisedTitleFontSize : titleFontSize, juce::Font::bold));
    const int e = m ? powerButton.getRight() : nextButton.getRight();
    // A collapsed frame is as wide as its panel (the controller may be wider): its title ends there.
    const int shownWidth = m ? juce::jmax(EffectComponent::minimisedWidth, effect->getRight()) : getWidth();
    // The first header item is taken as the leftmost one. Its position counts as it is, because
    // the effect now sits at 0, 0 and shares this controller's coordinates.
    const int r = !effect->headerItems.empty() ? effect->headerItems.front()->getX()
                  : menuButton.isVisible()     ? menuButton.getX()
                                               : shownWidth - menuRightMargin;
    // The title ends where the item to its right begins, also when it is inset.
    const int left = m ? e : e + titleInset;
    // With the menu button at 180, an open title runs from 57 for a width of 123. Collapsed to 37
    // it runs from 20 to 31, leaving 11. The width stops at 0 when a header item starts further
    // left than the title.
    const juce::Rectangle<int> title(left, m ? 2 : 1, juce::jmax(0, r - left), titleHeight);
    titleLabel.setBounds(title);
    titleButton.setBounds(title);

    // Comes last, since the pins are placed from the final height and from the effect's position.
    showEffectPins();
    repaint();
}
