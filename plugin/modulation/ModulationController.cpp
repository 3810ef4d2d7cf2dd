/*
 * Holds one modulator in a panel with a title bar, buttons and a menu, and swaps it for another
 * type while audio may still be running. Clicks and menu choices go through switchModulatorType
 * and saved state through restoreFromXml; both rely on setModulatorType, which builds the new
 * modulator, publishes it in the atomic current, moves the cables over, hands the old one to the
 * manager and has the frame rebuild its outputs when their number changes. The frame is optional,
 * and most steps that need it are skipped without one. updateLayout then places the modulator,
 * buttons, title and knob pins.
 */
#include "modulation/ModulationController.h"

#include "gui/QMLookAndFeel.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/modulators/ADModulator.h"
#include "modulation/modulators/ADSRModulator.h"
#include "modulation/modulators/ChaosModulator.h"
#include "modulation/modulators/ComparatorModulator.h"
#include "modulation/modulators/ExponentModulator.h"
#include "modulation/modulators/InputFollowerModulator.h"
#include "modulation/modulators/LightpadModulator.h"
#include "modulation/modulators/LogicMixModulator.h"
#include "modulation/modulators/LoopingRandomModulator.h"
#include "modulation/modulators/MPEModulator.h"
#include "modulation/modulators/MacroModulator.h"
#include "modulation/modulators/MasterADSRModulator.h"
#include "modulation/modulators/MetaModulator.h"
#include "modulation/modulators/MidiInModulator.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "modulation/modulators/ProbGateModulator.h"
#include "modulation/modulators/SHNoiseModulator.h"
#include "modulation/modulators/SawModulator.h"
#include "modulation/modulators/ScopeModulator.h"
#include "modulation/modulators/SineModulator.h"
#include "modulation/modulators/SpectralFollowerModulator.h"
#include "modulation/modulators/SquareModulator.h"
#include "modulation/modulators/StepModulator.h"
#include "modulation/modulators/TriggerSeqModulator.h"
#include "modulation/modulators/XYModulator.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"
#include "processor/presets/QMModulationPresetManager.h"

namespace
{
// The button pictures, in the 28 x 28 image.
const juce::Rectangle<float> iconArea{2.0f, 2.0f, 24.0f, 24.0f};
// Three bars 2 high with tops at 2, 13 and 24, which leaves an equal gap of 9 between them.
const juce::Rectangle<float> menuBars[] = {
    {2.0f, 2.0f, 24.0f, 2.0f}, {2.0f, 13.0f, 24.0f, 2.0f}, {2.0f, 24.0f, 24.0f, 2.0f}};
const juce::Line<float> previousArrow[] = {{25.2f, 0.0f, 4.0f, 15.4f}, {4.0f, 12.6f, 25.2f, 28.0f}};
// The mirror of previousArrow: each x becomes 28 - x, so 25.2 turns into 2.8 and 4 into 24.
const juce::Line<float> nextArrow[] = {{2.8f, 0.0f, 24.0f, 15.4f}, {24.0f, 12.6f, 2.8f, 28.0f}};
constexpr float arrowThickness = 4.0f;
constexpr float hoverOpacity = 0.5f;
constexpr float iconHoverOpacity = 0.8f;
constexpr int titleExpandedInset = 3;

// Returns a new, fully transparent image on each call. Images share their pixels when copied, so
// drawing into a new one leaves the picture a button still holds untouched.
juce::Image blankImage()
{
    return {juce::Image::ARGB, ModulationController::imageSize, ModulationController::imageSize, true};
}

// The three flags keep the button's own size, scale the picture to fit it and preserve its
// proportions. The transparent overlay leaves the picture's colours as drawn, so hover and press
// differ in opacity alone.
void setImages(juce::ImageButton& button, const juce::Image& image, float overOpacity, float downOpacity)
{
    const auto none = juce::Colours::transparentBlack;
    button.setImages(false, true, true, image, 1.0f, none, image, overOpacity, none, image, downOpacity,
                     none);
}

} // namespace

// Goes by the first character after leading spaces: "1", "true" and " Yes" give true, while "0",
// "false" and "on" give false. A missing attribute reads as empty text and so as false.
bool ModulationController::readBoolean(const juce::XmlElement& element, const char* attribute)
{
    const auto text = element.getStringAttribute(attribute).trimStart();
    return text.isNotEmpty() && juce::String("1tTyY").containsChar(text[0]);
}

// The order matters: the modulator is made first because buildMenu, updateTitle and updateLayout
// read it, and the four picture buttons precede updateTitle because it redraws their images.
// updateLayout comes last, as it positions the children made above it.
ModulationController::ModulationController(ModulationManager& m, ModulationComponent* f, int type)
    : currentType(type), manager(m), frame(f)
{
    setSize(startWidth, startHeight);
    modulator = createModulator(type);
    // The release store publishes a fully built modulator: a thread that loads the pointer with
    // acquire also sees what the constructor wrote.
    current.store(modulator.get(), std::memory_order_release);

    lookAndFeel = std::make_unique<QMLookAndFeel>();
    lookAndFeel->colourScheme = &manager.getProcessor().colourScheme;
    menu.setLookAndFeel(lookAndFeel.get());
    buildMenu();

    muteButton = std::make_unique<juce::ImageButton>("");
    addAndMakeVisible(*muteButton);
    muteButton->addListener(this);
    // The button flips its own state before buttonClicked runs, so the handler can read the new
    // state directly. On means disabled.
    muteButton->setClickingTogglesState(true);

    menuButton = std::make_unique<juce::ImageButton>("");
    previousButton = std::make_unique<juce::ImageButton>("");
    nextButton = std::make_unique<juce::ImageButton>("");
    for (auto* b : {menuButton.get(), previousButton.get(), nextButton.get()})
    {
        addAndMakeVisible(*b);
        b->addListener(this);
    }

    titleLabel = std::make_unique<juce::Label>("Test", "Test");
    addAndMakeVisible(*titleLabel);
    titleLabel->setFont(
        juce::Font(juce::Font::getDefaultSansSerifFontName(), titleFontExpanded, juce::Font::bold));
    titleLabel->setJustificationType(juce::Justification::left);
    titleLabel->setEditable(false, false, false);
    titleLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    titleLabel->setColour(juce::TextEditor::textColourId, juce::Colours::white);
    titleLabel->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    // Replaces the label's initial text with the modulator's name and gives the four buttons their
    // first pictures.
    updateTitle();

    coverButton = std::make_unique<juce::ImageButton>("");
    addAndMakeVisible(*coverButton);
    coverButton->addListener(this);

    updateLayout();
}

ModulationController::~ModulationController()
{
    for (auto* b :
         {muteButton.get(), menuButton.get(), previousButton.get(), nextButton.get(), coverButton.get()})
        b->removeListener(this);
    // The menu only refers to the look and feel, which this object owns, so it has to let go
    // before the members are destroyed.
    menu.setLookAndFeel(nullptr);
    stopTimer();
}

// --- the factory ---------------------------------------------------------------------------------------

std::unique_ptr<Modulator> ModulationController::createModulator(int type)
{
    auto* f = frame;
    auto& m = manager;
    // Types without a case, such as 10 or 0, fall to the default and give a SineModulator, so the
    // result is not null for any number. currentType still keeps the number that was asked for.
    switch (type)
    {
    case 1:
        return std::make_unique<ComparatorModulator>(m, f);
    case 2:
        return std::make_unique<InputFollowerModulator>(m, f);
    case 3:
        return std::make_unique<ScopeModulator>(m, f);
    case 4:
        return std::make_unique<SpectralFollowerModulator>(m, f);
    case 5:
        return std::make_unique<MetaModulator>(m, f);
    case 6:
        return std::make_unique<LightpadModulator>(m, f);
    case 7:
        return std::make_unique<XYModulator>(m, f);
    case 8:
        return std::make_unique<ADModulator>(m, f);
    case 9:
        return std::make_unique<ADSRModulator>(m, f);
    case 11:
        return std::make_unique<SawModulator>(m, f);
    case 12:
        return std::make_unique<SquareModulator>(m, f);
    case 13:
        return std::make_unique<ExponentModulator>(m, f);
    case 14:
        return std::make_unique<LogicMixModulator>(m, f);
    case 15:
        return std::make_unique<ChaosModulator>(m, f);
    case 16:
        return std::make_unique<LoopingRandomModulator>(m, f);
    case 17:
        return std::make_unique<ProbGateModulator>(m, f);
    case 18:
        return std::make_unique<SHNoiseModulator>(m, f);
    case 19:
        return std::make_unique<TriggerSeqModulator>(m, f);
    case 20:
        return std::make_unique<StepModulator>(m, f);
    case 21:
        // The constructor calls this before the label exists, hence the test.
        if (titleLabel != nullptr)
            titleLabel->setText("Macro", juce::dontSendNotification);
        return std::make_unique<MacroModulator>(m, f);
    case 22:
        return std::make_unique<MasterADSRModulator>(m, f);
    case 23:
        return std::make_unique<MidiInModulator>(m, f);
    case 24:
        return std::make_unique<MPEModulator>(m, f);
    default:
        return std::make_unique<SineModulator>(m, f);
    }
}

// --- replacing the modulator ---------------------------------------------------------------------------

void ModulationController::setModulatorType(int type, juce::XmlElement* element)
{
    // The frame's mono step leaves its outputs alone until the new modulator is in place.
    if (frame != nullptr)
        frame->setBusy(true);
    // The new modulator is built and loaded while the old one is still published, so the audio
    // thread cannot meet it half filled.
    auto next = createModulator(type);
    currentType = type;
    if (element != nullptr)
        next->readFromXml(*element);

    // Both counts are taken now because adoptModulator gives the old modulator away.
    const int oldCount = modulator->getNumOutputs();
    const int newCount = next->getNumOutputs();

    const bool restoring = frame != nullptr && frame->restoring;
    // Normally the frame's state is cached while the old modulator is still in place. During a
    // restore the cache is taken after the swap instead, so it then describes the new modulator.
    if (!restoring)
        beforeModulatorReplaced();
    adoptModulator(std::move(next));
    if (restoring)
        beforeModulatorReplaced();

    // With equal counts the frame keeps its output pins and their cables. Going from 1 output to
    // 4, for example, drops the cables, rebuilds the pins and then restores from the cache.
    if (oldCount != newCount)
        afterOutputCountChanged(newCount);

    // Sent without notification, so buttonClicked does not run. restoreFromXml depends on this
    // reset coming first, since it turns the button on again for a disabled modulator.
    muteButton->setToggleState(false, juce::dontSendNotification);
    iconImage = modulator->createIcon(iconColour);

    if (type == ModulatorTypeTable::macro)
    {
        setFrameMinimised(true);
        manager.updateLayout(true);
    }
    manager.updateLayout(false);
    // Needed after each swap: the new modulator becomes a child of this panel only here.
    updateLayout();
    // The flag is cleared last, once modulator and outputs match again. A return added anywhere
    // above would leave the frame busy.
    if (frame != nullptr)
        frame->setBusy(false);
}

// Carries settings across types by writing the old modulator's state to a temporary element that
// the new one reads. What survives is whatever the new type reads from it.
void ModulationController::switchModulatorType(int type)
{
    juce::XmlElement element("newModulator");
    modulator->writeToXml(element);
    setModulatorType(type, &element);
    updateTitle();
}

// Swaps the type first with no state, then reads the element into the modulator that is by now in
// place. Reading it before setModulatorType would fill the modulator that is about to be replaced.
void ModulationController::restoreFromXml(juce::XmlElement& element)
{
    const auto id = element.getStringAttribute("type");
    const int type = ModulatorTypeTable::typeForId(id);
    setModulatorType(type, nullptr);
    // setModulatorType has already put the modulator's own name in the title through updateLayout.
    // A macro gets this fixed text instead, so it must be set after that call.
    if (type == ModulatorTypeTable::macro)
        titleLabel->setText("Macro", juce::dontSendNotification);
    else
        updateTitle();

    modulator->readFromXml(element);

    // The button is set silently, so the modulator has to be disabled by hand to agree with it.
    if (readBoolean(element, "disabled"))
    {
        muteButton->setToggleState(true, juce::dontSendNotification);
        modulator->setDisabled(true);
    }
}

void ModulationController::writeToXml(juce::XmlElement& element)
{
    modulator->writeToXml(element);
}

// Takes ownership of next; a null argument leaves the current modulator in place.
void ModulationController::adoptModulator(std::unique_ptr<Modulator> next)
{
    if (next == nullptr)
        return;
    // Held in a local so that both modulators are alive while the manager moves the cables from
    // one to the other. Only then is the old one retired.
    auto old = std::move(modulator);
    modulator = std::move(next);
    current.store(modulator.get(), std::memory_order_release);
    // Cables at the old modulator's controls and triggers move to the new one's, or go.
    if (old != nullptr)
        manager.moveModulatorConnections(*old, *modulator);
    retire(std::move(old));
}

void ModulationController::retire(std::unique_ptr<Modulator> old)
{
    if (old == nullptr)
        return;
    // Detaches the component without deleting it; ownership stays with old until it is passed to
    // the manager below.
    removeChildComponent(old.get());
    // Its knobs' pins sit in this panel; they go with it.
    for (auto* slider : old->getSliders())
        if (auto* pin = slider != nullptr ? slider->getPin() : nullptr;
            pin != nullptr && pin->getParentComponent() == this)
            removeChildComponent(pin);
    // The audio side may still be ticking it: the row frees it once no published row names it.
    manager.retire(std::move(old));
}

// --- the frame's side ----------------------------------------------------------------------------------

bool ModulationController::isFrameMinimised() const
{
    if (frame != nullptr)
        return frame->isMinimised();
    // Without a frame, the modulator's own flag decides.
    return modulator != nullptr && modulator->isMinimised();
}

void ModulationController::setFrameMinimised(bool minimised)
{
    if (frame != nullptr)
        frame->setMinimised(minimised);
    else
        modulator->setMinimised(minimised, false);
}

void ModulationController::beforeModulatorReplaced()
{
    if (frame != nullptr)
        frame->cacheCurrentState();
}

// Runs when the number of outputs changes, after setModulatorType has had the frame cache its
// state.
void ModulationController::afterOutputCountChanged(int newCount)
{
    if (frame == nullptr)
        return;
    // Cables go first, while the output pins they end at still exist. rebuildOutputs then makes
    // the new pins, and only after that is there something for the cached cables to attach to.
    manager.removeConnectionsOfOutputs(*frame);
    frame->rebuildOutputs();
    frame->restoreCachedConnections(newCount);
}

// The frame's colour is set again before refreshIconColour, which looks up the slider fill colour
// starting at the parent. Reversing the two could draw the buttons in the earlier colour.
void ModulationController::frameMuteChanged()
{
    if (frame != nullptr)
        frame->setColour(frame->getColour());
    modulator->applyColours();
    refreshIconColour();
    if (frame != nullptr)
        frame->applyColours();
}

// Decided by the id of the modulator in place, not by currentType, so it needs a modulator to
// exist.
bool ModulationController::isRowOwnedType() const
{
    return ModulatorTypeTable::isRowOwnedId(modulator->getId());
}

// --- title bar -----------------------------------------------------------------------------------------

void ModulationController::applyColours()
{
    // Without a scheme the title keeps the white set in the constructor.
    if (const auto* scheme = manager.colourScheme)
    {
        titleLabel->setColour(juce::Label::textColourId, scheme->text);
        titleLabel->setColour(juce::TextEditor::textColourId, scheme->text);
    }
    modulator->applyColours();
}

void ModulationController::refreshIconColour()
{
    // The lookup starts at the parent, when there is one, so a colour set on this panel itself
    // would be passed over.
    const auto* source = getParentComponent() != nullptr ? getParentComponent() : this;
    const auto c = source->findColour(juce::Slider::rotarySliderFillColourId);
    // An unchanged colour ends here and saves redrawing the four images.
    if (c == iconColour)
        return;
    iconColour = c;
    updateButtonImages();
}

void ModulationController::updateTitle()
{
    // Shortens names to fit: "Input Follower" becomes "Follower" at any size, while "Spectral
    // Follower" becomes "Spectral" only in a minimised frame.
    auto text = modulator->getName().replace("Input Follower", "Follower");
    if (isFrameMinimised())
        text = text.replace("Spectral Follower", "Spectral");
    titleLabel->setText(text, juce::dontSendNotification);
    // Its type (and so its preset folders) may have changed; the folders are read when next needed.
    modulator->getPresetManager().markStale();
    titleLabel->setTooltip(modulator->getHelpText());
    updateButtonImages();
}

// Redraws all four pictures from blank and hands them to the buttons. A modulator without an icon
// gives an empty mute picture.
void ModulationController::updateButtonImages()
{
    iconImage = blankImage();
    if (auto* icon = modulator->getIcon())
    {
        juce::Graphics g(iconImage);
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::fillDestination, 1.0f);
    }

    menuImage = blankImage();
    {
        juce::Graphics g(menuImage);
        g.setColour(iconColour);
        for (const auto& bar : menuBars)
            g.fillRect(bar);
    }

    auto drawArrow = [this](juce::Image& image, const juce::Line<float>(&lines)[2])
    {
        image = blankImage();
        juce::Graphics g(image);
        g.setColour(iconColour);
        for (const auto& line : lines)
            g.drawLine(line, arrowThickness);
    };
    drawArrow(previousImage, previousArrow);
    drawArrow(nextImage, nextArrow);

    // Only muteButton is tested, yet all four buttons are used below. No call may therefore come
    // between the creation of muteButton and that of nextButton.
    if (muteButton == nullptr)
        return;
    setImages(*muteButton, iconImage, iconHoverOpacity, hoverOpacity);
    setImages(*menuButton, menuImage, hoverOpacity, hoverOpacity);
    setImages(*previousButton, previousImage, hoverOpacity, hoverOpacity);
    setImages(*nextButton, nextImage, hoverOpacity, hoverOpacity);
}

// Places everything from left to right, then fits the title into what remains. Visibility and
// button positions come first because the title's edges are read from them.
void ModulationController::updateLayout()
{
    addAndMakeVisible(*modulator);
    // A newly added modulator lands on top of its siblings, so the buttons are raised over it
    // again. coverButton is raised last and lies above the others.
    for (auto* b :
         {muteButton.get(), menuButton.get(), previousButton.get(), nextButton.get(), coverButton.get()})
        b->toFront(false);

    const bool minimised = isFrameMinimised();
    const bool compact = isRowOwnedType() || minimised;

    modulator->setBounds(0, 0, modulator->getWidth(), getHeight());
    const int frameWidth =
        getParentComponent() != nullptr ? getParentComponent()->getWidth() : modulator->getWidth();
    // The panel follows the frame's width but does not go below minimumWidth; the modulator keeps
    // its own width.
    setSize(juce::jmax(frameWidth, minimumWidth), getHeight());

    previousButton->setVisible(!compact);
    nextButton->setVisible(!compact);
    menuButton->setVisible(!minimised);

    updateButtonImages();
    // Buttons are half the picture's size: a 28 pixel image gives a 14 pixel button. The images
    // are refreshed first so that the size read here is that of the standard picture.
    const int s = iconImage.getWidth() / 2, h = iconImage.getHeight() / 2;
    muteButton->setBounds(buttonX, buttonY, s, h);
    if (!compact)
    {
        previousButton->setBounds(muteButton->getRight() + buttonGap, muteButton->getY(), s, h);
        nextButton->setBounds(previousButton->getRight() + buttonGap, muteButton->getY(), s, h);
    }
    menuButton->setBounds((int)(getWidth() - menuButtonRightMargin) - s, muteButton->getY(), s, h);

    titleLabel->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(),
                                   minimised ? titleFontMinimised : titleFontExpanded, juce::Font::bold));

    // In the compact layout the arrows are hidden and not moved, so their old bounds must not be
    // used for the title's left edge.
    const int l = compact ? muteButton->getRight() : nextButton->getRight();
    // The first title-bar item bounds the title once the frame has moved it into its title bar.
    auto* firstItem = modulator->titleBarItems.isEmpty() ? nullptr : modulator->titleBarItems[0];
    const bool itemInTitleBar = firstItem != nullptr && firstItem->getParentComponent() != modulator.get();
    // The right edge is the first title-bar item, else the visible menu button, else the margin.
    // With l = 60 and r = 150, an expanded title starts at 63 and is 87 wide, ending at 150; a
    // minimised one starts at 60 and is 90 wide.
    const int r = itemInTitleBar            ? firstItem->getX()
                  : menuButton->isVisible() ? menuButton->getX()
                                            : getWidth() - (int)menuButtonRightMargin;
    // The title ends where the item to its right begins, also when it is inset.
    const auto titleBounds =
        minimised ? juce::Rectangle<int>(l, 2, r - l, titleHeight)
                  : juce::Rectangle<int>(l + titleExpandedInset, 1, r - l - titleExpandedInset, titleHeight);
    // A crowded bar can put r left of l, and the negative width is raised to 0.
    titleLabel->setBounds(titleBounds.withWidth(juce::jmax(0, titleBounds.getWidth())));
    coverButton->setBounds(titleLabel->getBounds());

    for (auto* slider : modulator->sliders)
    {
        auto* pin = slider->getPin();
        if (pin == nullptr || !slider->isVisible())
            continue;
        // Moves the pin into this panel, which is why retire has to remove it from here when the
        // modulator goes.
        addAndMakeVisible(pin);
        // Centres the pin under its knob: a knob at x 10 and 40 wide with a pin 12 wide gives 10 +
        // 20 - 6 = 24. The pin's centre sits pinBottomMargin above the panel's lower edge.
        pin->setTopLeftPosition((int)(slider->getX() + slider->getWidth() * 0.5 - pin->getWidth() * 0.5),
                                (int)(getHeight() - pin->getHeight() * 0.5 - pinBottomMargin));
    }

    updateTitle();
    repaint();
}

// --- buttons and menu ----------------------------------------------------------------------------------

void ModulationController::buttonClicked(juce::Button* button)
{
    if (button == muteButton.get())
    {
        // The side strip's disable toggle follows here once the strip exists.
        modulator->setDisabled(muteButton->getToggleState());
        frameMuteChanged();
    }
    else if (button == previousButton.get())
        switchModulatorType(previousType(currentType));
    else if (button == nextButton.get())
        switchModulatorType(nextType(currentType));
    else if (button == menuButton.get())
    {
        // Rebuilt for each opening, because the type and the presets may have changed since the
        // last one.
        buildMenu();
        lookAndFeel->applyColourScheme();
        // The menu answers later, when this controller may already be deleted. The weak reference
        // is then null and the result is dropped.
        juce::WeakReference<ModulationController> self(this);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(menuButton.get()),
                           [self](int result)
                           {
                               if (auto* controller = self.get())
                                   controller->handleMenuResult(result);
                           });
    }
}

// Each item's id is the type number itself, which handleMenuResult passes straight to
// switchModulatorType. Entries of 0 or below are skipped; 0 could not be an item, since a
// dismissed menu returns it.
void ModulationController::addTypeGroups(juce::PopupMenu& menu)
{
    for (const auto& group : ModulatorTypeTable::menuGroups)
    {
        juce::PopupMenu sub;
        for (int type : group.types)
            if (type > 0)
                sub.addItem(type, ModulatorTypeTable::find(type).entry);
        menu.addSubMenu(group.name, sub);
    }
}

void ModulationController::buildMenu()
{
    menu.clear();
    // Row-owned types get only reset, randomize, lock and unlock: no change of type, no presets,
    // no duplicate or remove.
    const bool rowOwned = modulator != nullptr && isRowOwnedType();
    if (!rowOwned)
    {
        addTypeGroups(menu);
        menu.addSeparator();
        menu.addItem(savePresetId, "Save Preset");
        menu.addItem(savePresetAsId, "Save Preset As...");
        menu.addItem(loadPresetId, "Load Preset");
        menu.addItem(deletePresetId, "Delete Preset");
    }
    menu.addItem(resetId, "Reset to Defaults");
    menu.addItem(randomizeId, "Randomize Preset");
    if (!rowOwned)
    {
        menu.addItem(duplicateId, "Duplicate Modulator");
        menu.addItem(removeId, "Remove Modulator");
    }
    menu.addItem(lockId, "Lock Modulator");
    menu.addItem(unlockId, "Unlock Modulator");
    if (!rowOwned)
    {
        auto& presets = modulator->getPresetManager();
        // updateTitle merely marks the presets stale, so the refresh has to precede the two
        // submenus taken below.
        presets.refresh();
        menu.addSeparator();
        menu.addSubMenu("Factory Presets", presets.getFactoryPresetsMenu());
        menu.addSubMenu("User Presets", presets.getUserPresetsMenu());
    }
}

// Ids are told apart by range: 1 to numTypes are types, firstPresetId and up are presets, and the
// rest are actions. An action id must lie between the two ranges or its case would not be reached.
void ModulationController::handleMenuResult(int result)
{
    // Belongs to the modulator in place now. The type branch replaces that modulator and so
    // returns without using the reference.
    auto& presets = modulator->getPresetManager();
    if (result >= 1 && result <= ModulatorTypeTable::numTypes)
    {
        switchModulatorType(result);
        return;
    }
    if (result >= firstPresetId)
    {
        presets.loadPresetByMenuId(result - 1);
        // Preset items carry ids one higher than the number the preset manager expects.
        return;
    }
    switch (result)
    {
    case savePresetId:
        presets.saveCurrentPreset();
        // Saving and deleting change the stored presets, so both are followed by a rescan; loading
        // is not.
        presets.rescan();
        break;
    case savePresetAsId:
        presets.savePresetAs();
        presets.rescan();
        break;
    case loadPresetId:
        presets.loadPresetWithChooser();
        break;
    case deletePresetId:
        presets.deleteCurrentPreset();
        presets.rescan();
        break;
    case resetId:
        modulator->resetToDefaults();
        break;
    case randomizeId:
        modulator->randomize();
        break;
    case removeId:
        // Nothing of this object is used after the call, which matters because removing the frame
        // can take its controller with it.
        if (frame != nullptr)
            manager.removeModulator(frame);
        break;
    case duplicateId:
        if (frame != nullptr)
            manager.duplicateModulator(frame);
        break;
    case lockId:
        modulator->setAllLocked(true);
        break;
    case unlockId:
        modulator->setAllLocked(false);
        break;
    // A menu dismissed without a choice returns 0 and ends here.
    default:
        break;
    }
}
