/*
 * Builds and runs the strip at the left end of a row in one of two forms, fixed at construction:
 * without an EffectRowActions, menu choices go to the ModulationManager, with one they go to that
 * effect row. Button clicks arrive in buttonClicked. Right clicks arrive in mouseDown, which
 * builds the row menu and hands the chosen id to handleMenuResult. The compact flag decides the
 * layout, the drawn rules and the scale of the button images, so setCompact renews the images and
 * the size together. Both forms need the manager, since the colour scheme is read through it.
 */
#include "modulation/QMSideControls.h"

#include "gui/QMMenuOptions.h"
#include "modulation/EffectRowActions.h"
#include "modulation/ModulationManager.h"
#include "processor/QMColourScheme.h"
#include "processor/presets/QMPresetManager.h"

#include <cmath>
#include <cstring>

namespace
{
// Our own icons, drawn in black: the strip paints them white.
const char* const hiddenEyeSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000000" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M2 12 C5 6.5 8.5 4.5 12 4.5 C15.5 4.5 19 6.5 22 12 C19 17.5 15.5 19.5 12 19.5 )"
    R"(C8.5 19.5 5 17.5 2 12 Z"/><circle cx="12" cy="12" r="3.2"/><path d="M3.5 3.5 L20.5 20.5"/></svg>)";

const char* const leftArrowSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000000" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<circle cx="12" cy="12" r="10"/><path d="M17 12 H7.5"/><path d="M11.5 7.5 L7 12 L11.5 16.5"/></svg>)";

const char* const modulationLabelTip =
    "This is the modulation row. You can create modulators and attach them to parameters here.";
const char* const modulationDisableTip =
    "Disable modulation: This button enables or disables the modulation system. Use this if you want to hear "
    "what your patch would sound like without modulation.";
const char* const modulationCollapseTip = "Hide cables: This button will hide or show all modulation cables. "
                                          "This is useful if your patch has a lot "
                                          "of cables that are interfering with interface legibility.";
const char* const effectLabelTip = "This is a DUZOR effect row. You can create and re-arrange effects here.";
const char* const effectDisableTip =
    "Disable effects: This button enables or disables the effects on this row.";
const char* const effectCollapseTip =
    "Collapse effects: This button will collapse or expand all effects on the row.";
} // namespace

QMSideControls::QMSideControls(ModulationManager& m, EffectRowActions* row) : manager(m), effectRow(row)
{
    setName("QMSideControls");
    label.setName("MOD");
    label.setText("MOD", juce::dontSendNotification);
    label.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), labelFontHeight, juce::Font::bold));
    label.setJustificationType(juce::Justification::centred);
    label.setEditable(false, false, false);
    label.setColour(juce::Label::textColourId, juce::Colour(labelGrey));
    label.setColour(juce::TextEditor::textColourId, juce::Colour(labelGrey));
    label.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label.setTooltip(TRANS(modulationLabelTip));
    addAndMakeVisible(label);

    // Passing true also delivers the children's mouse events here, so a right click that lands on
    // the label or the expand button still reaches mouseDown.
    addMouseListener(this, true);

    if (effectRow != nullptr)
    {
        expandButton = std::make_unique<juce::ImageButton>("");
        // Added after the label, so it lies in front of it and takes the clicks made on the row's
        // name.
        addAndMakeVisible(*expandButton);
        expandButton->addListener(this);
        expandButton->setClickingTogglesState(true);
    }

    for (auto* button : {&disableButton, &collapseButton})
    {
        addAndMakeVisible(*button);
        button->addListener(this);
        button->setClickingTogglesState(true);
    }
    disableButton.setTooltip(TRANS(modulationDisableTip));
    collapseButton.setTooltip(TRANS(modulationCollapseTip));

    updateButtonImages();

    // The effect row's texts replace the modulation row's defaults set above.
    if (effectRow != nullptr)
    {
        label.setText("FX", juce::dontSendNotification);
        label.setTooltip(TRANS(effectLabelTip));
        disableButton.setTooltip(TRANS(effectDisableTip));
        collapseButton.setTooltip(TRANS(effectCollapseTip));
    }
    // Comes last because the change of size calls resized, which uses expandButton on an effect
    // row.
    setSize(stripWidth, normalHeight);
}

QMSideControls::~QMSideControls()
{
    removeMouseListener(this);
    for (auto* button : {&disableButton, &collapseButton})
        button->removeListener(this);
    if (expandButton != nullptr)
        expandButton->removeListener(this);
}

// Read from the manager at each call instead of being kept, so a changed pointer is picked up at
// the next paint. It may be null, and paint has fallback colours for that.
const QMColourScheme* QMSideControls::scheme() const
{
    return manager.colourScheme;
}

void QMSideControls::setCompact(bool shouldBeCompact)
{
    // An unchanged state returns early, which spares drawing both images again.
    if (shouldBeCompact == compact)
        return;
    // The flag must change before the two calls below: updateButtonImages picks the dot size by
    // it, and setSize leads to resized, which picks the layout by it.
    compact = shouldBeCompact;
    updateButtonImages();
    setSize(stripWidth, compact ? compactHeight : normalHeight);
}

// Draws both pictures on a fixed 84-pixel canvas that the buttons scale to their own size. The
// normal 32-pixel dot on a 48-pixel button shows about 18 pixels wide (32 * 48 / 84). The compact
// 54-pixel dot on a 24-pixel button shows about 15 (54 * 24 / 84), so the larger drawing makes up
// for most of the smaller button.
void QMSideControls::updateButtonImages()
{
    const float d = (float)(compact ? compactDot : normalDot);
    const auto square = juce::Rectangle<float>(d, d).withCentre({imageCentre, imageCentre});

    // The canvas starts out cleared to transparent. The inner block ends the Graphics object, and
    // with it the drawing, before the image is handed to the button.
    dotImage = juce::Image(juce::Image::ARGB, imageSize, imageSize, true);
    {
        juce::Graphics g(dotImage);
        g.setColour(juce::Colours::white);
        g.fillEllipse(square);
    }
    // The three opacities are for the normal, hovered and pressed pictures, and an ImageButton
    // also uses the pressed one while toggled on. The dot is therefore full when off and half when
    // on.
    disableButton.setImages(false, true, true, dotImage, 1.0f, juce::Colours::transparentBlack, dotImage,
                            0.5f, juce::Colours::transparentBlack, dotImage, 0.5f,
                            juce::Colours::transparentBlack);

    iconImage = juce::Image(juce::Image::ARGB, imageSize, imageSize, true);
    const char* svg = effectRow != nullptr ? leftArrowSvg : hiddenEyeSvg;
    icon = juce::Drawable::createFromImageData(svg, std::strlen(svg));
    // If the SVG can't be parsed, icon is null and the button gets the blank, transparent image.
    if (icon != nullptr)
    {
        icon->replaceColour(juce::Colours::black, juce::Colours::white);
        juce::Graphics g(iconImage);
        icon->drawWithin(g, square, juce::RectanglePlacement::fillDestination, 1.0f);
    }
    // The opposite way round from the dot: the icon is faint when off, stronger under the mouse
    // and full when toggled on.
    collapseButton.setImages(false, true, true, iconImage, 0.5f, juce::Colours::transparentBlack, iconImage,
                             0.75f, juce::Colours::transparentBlack, iconImage, 1.0f,
                             juce::Colours::transparentBlack);
}

// At the strip's width of 48 the normal layout stacks two 48-pixel squares, at 32 to 80 and 80 to
// 128, which fills the normal height exactly. The compact layout puts two 24-pixel squares side by
// side at 30 to 54, which ends at the compact height. Changing one of these constants means
// checking the others.
void QMSideControls::resized()
{
    const int w = getWidth();
    label.setBounds(0, labelY, w, labelHeight);
    if (!compact)
    {
        disableButton.setBounds(0, disableY, w, w);
        collapseButton.setBounds(0, collapseY, w, w);
    }
    else
    {
        const int half = w / 2;
        disableButton.setBounds(0, compactButtonY, half, half);
        collapseButton.setBounds(half, compactButtonY, half, half);
    }
    if (effectRow != nullptr)
    {
        // In the compact layout this area ends at 32 while the buttons start at 30. The buttons
        // were added later and lie in front, so they keep those two pixels.
        expandButton->setBounds(0, 0, w, expandHeight);
        // The highlight is read here and nowhere else in the strip, so the label takes a changed
        // state at the next resized call.
        const auto colour = effectRow->isLabelHighlighted() ? juce::Colours::black : juce::Colour(labelGrey);
        label.setColour(juce::Label::textColourId, colour);
        label.setColour(juce::TextEditor::textColourId, colour);
    }
}

void QMSideControls::paint(juce::Graphics& g)
{
    const auto* colours = scheme();
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    g.setColour(colours != nullptr ? colours->backgroundColour() : juce::Colours::black);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, cornerSize);
    g.setColour(colours != nullptr ? colours->foregroundColour() : juce::Colours::white);
    if (!compact)
    {
        g.fillRect(0.0f, (float)disableY, w, 1.0f);
        g.fillRect(0.0f, (float)collapseY, w, 1.0f);
    }
    else
    {
        // One rule runs across under the label and one runs down between the two buttons: at a
        // width of 48 it stands at x 24, from y 27 to the bottom. The jmax keeps its height from
        // going negative when the strip is shorter than that.
        g.fillRect(0.0f, (float)compactRuleY, w, 1.0f);
        g.fillRect(std::floor(w / 2.0f), (float)compactRuleY, 1.0f,
                   juce::jmax(0.0f, h - (float)compactRuleY));
    }
}

// The ids 1 to 9 belong to the row's own commands. The preset submenus share the same menu, so
// their ids must lie outside that range, or handleMenuResult would run a row command instead of
// loading a preset.
juce::PopupMenu QMSideControls::buildMenu()
{
    juce::PopupMenu menu;
    menu.addItem(randomizeItem, "Randomize Values");
    menu.addItem(lockItem, "Lock All");
    menu.addItem(unlockItem, "Unlock All");
    menu.addItem(defaultsItem, "Default Values");
    if (effectRow == nullptr)
        return menu;

    menu.addItem(shuffleItem, "Shuffle Effects");
    menu.addItem(clearItem, "Clear Row");
    if (effectRow->getNumRows() > 1)
    {
        menu.addItem(cutItem, "Cut Row");
        menu.addItem(copyItem, "Copy Row");
        // Paste is greyed out once the row is full: with 15 effects listed it can be chosen, with
        // 16 it can't.
        menu.addItem(pasteItem, "Paste Row", (int)effectRow->listEffects().size() < maxEffects);
    }
    menu.addSeparator();
    if (auto* presets = effectRow->getPresetManager())
    {
        // The refresh runs before the submenus are fetched, so both are taken from the refreshed
        // manager.
        presets->refresh();
        menu.addSubMenu("Factory Presets", presets->getFactoryPresetsMenu());
        menu.addSubMenu("User Presets", presets->getUserPresetsMenu());
    }
    return menu;
}

void QMSideControls::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isAltDown() && e.mods.isCommandDown())
        return;
    if (!e.mods.isRightButtonDown())
        return;
    // The event may come from a child and carry that child's coordinates, so it is converted to
    // the strip's before the test against the area.
    const auto position = e.getEventRelativeTo(this).position.toInt();
    const auto area = effectRow != nullptr ? expandButton->getBounds() : label.getBounds();
    if (!area.contains(position))
        return;

    auto menu = buildMenu();
    menu.setLookAndFeel(&getLookAndFeel());
    // The menu is asynchronous and the strip may be deleted while it is open. The weak reference
    // then gives null and the choice is dropped. A result of 0 means the menu was closed without a
    // choice.
    juce::WeakReference<QMSideControls> self(this);
    menu.showMenuAsync(QMMenuOptions::atPointer(*this),
                       [self](int result)
                       {
                           if (auto* strip = self.get(); strip != nullptr && result != 0)
                               strip->handleMenuResult(result);
                       });
}

void QMSideControls::clearRow()
{
    // A removed effect stays listed until its fade ends: remove what was listed at the start, once each.
    for (const auto* effect : effectRow->listEffects())
        effectRow->removeEffect(effect);
}

// The same id goes to a different target in each form. On the modulation row, ids it doesn't offer
// are ignored; on an effect row, ids outside the fixed commands are taken as presets.
void QMSideControls::handleMenuResult(int itemId)
{
    if (effectRow == nullptr)
    {
        switch (itemId)
        {
        case randomizeItem:
            manager.randomizeAll();
            break;
        case lockItem:
            manager.lockAll();
            break;
        case unlockItem:
            manager.unlockAll();
            break;
        case defaultsItem:
            manager.resetAllToDefaults();
            break;
        default:
            break;
        }
        return;
    }

    switch (itemId)
    {
    case randomizeItem:
        effectRow->randomizeAll();
        break;
    case shuffleItem:
        effectRow->shuffleEffects();
        break;
    case clearItem:
        clearRow();
        break;
    case cutItem:
        // The copy has to come first, since clearRow removes the effects it is taken from.
        effectRow->copyRow();
        clearRow();
        break;
    case copyItem:
        effectRow->copyRow();
        break;
    case pasteItem:
        effectRow->pasteRow();
        break;
    case lockItem:
        effectRow->lockAll();
        break;
    case unlockItem:
        effectRow->unlockAll();
        break;
    case defaultsItem:
        effectRow->resetAllToDefaults();
        break;
    default:
        // Preset ids in the menu are one higher than the number the preset manager expects: a
        // result of 25 loads 24. Without a preset manager nothing happens.
        if (auto* presets = effectRow->getPresetManager())
            presets->loadPresetByMenuId(itemId - 1);
        break;
    }
}

void QMSideControls::buttonClicked(juce::Button* button)
{
    // The buttons toggle on a click before their listeners are called, so this is already the new
    // state.
    const bool on = button->getToggleState();
    if (button == &disableButton)
    {
        if (effectRow != nullptr)
            effectRow->setAllSwitchesOn(on);
        else
        {
            manager.setAllFramesMuted(on);
            // A restored row mute shows on this toggle; switching it off must unmute the row as well.
            if (!on)
                manager.mute.store(false);
        }
    }
    else if (button == &collapseButton)
    {
        if (effectRow != nullptr)
        {
            // On an effect row the toggle goes to two places, the row's effects and the manager's
            // frames, so both follow the same state.
            effectRow->setAllMinimised(on);
            manager.setFramesMinimised(on);
        }
        else
            manager.setCablesHidden(on);
    }
    else if (expandButton != nullptr && button == expandButton.get())
    {
        // The expand button's own toggle state is ignored. What counts is whether the row is
        // minimised, so a click on an expanded row does nothing.
        if (effectRow->isMinimised())
            effectRow->setMinimised(false);
    }
}
