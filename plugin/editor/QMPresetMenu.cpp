/*
 * Builds the preset bar and turns clicks into calls on the processor's preset manager or into
 * popups. The constructor makes the buttons and icons, wraps the processor's two panels in popup
 * menus and fills the preset menu. A click on the name button brings that menu up to date and
 * shows it, and the choice comes back later through handlePresetMenuResult. Colours follow the
 * processor's scheme from paint, by replacing the colour the icons had last, so appliedIconColour
 * must match what the drawables hold.
 */
#include "editor/QMPresetMenu.h"

#include "editor/QMEditorArt.h"
#include "editor/QMOptionsMenu.h"
#include "editor/QMRandomizationMenu.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/QMPluginProcessor.h"

namespace
{
// Set on the two end buttons alone: leftRounding on options, rightRounding on the dice.
const juce::Identifier leftRounding{"leftRounding"};
const juce::Identifier rightRounding{"rightRounding"};
constexpr int outerRounding = 3;

// The settings all seven buttons share. They are commands without an on state, so a click does not
// toggle them, and they never take the keyboard focus from the component that has it.
template <typename Button>
std::unique_ptr<Button> makeButton(const juce::String& name, const juce::String& text,
                                   const juce::String& tip)
{
    auto b = std::make_unique<Button>(name);
    b->setButtonText(text);
    b->setTooltip(tip);
    b->setClickingTogglesState(false);
    b->setWantsKeyboardFocus(false);
    b->setMouseClickGrabsKeyboardFocus(false);
    return b;
}
} // namespace

// The manager is null when the processor's preset manager is absent or of another type, and the
// methods that use it test for that. The panels are borrowed from the processor and may be null
// too. The scheme is held by reference, so changed colours are seen without being handed over
// again.
QMPresetMenu::QMPresetMenu(QMPluginProcessor& p, juce::Component&)
    : processor(p), manager(dynamic_cast<QMPluginPresetManager*>(p.presetManager.get())),
      colourScheme(p.colourScheme), optionsPanel(p.optionsMenu.get()),
      randomizationPanel(p.randomizationMenu.get()),
      buttonLook(std::make_unique<QMLoadSaveButtonLookFeel>(juce::Colour(0xff000000))),
      menuLook(std::make_unique<QMLookAndFeel>())
{
    menuLook->colourScheme = &colourScheme;
    optionsButton = makeButton<QMSVGButton>("Preset Pop", "O", "Global Options");
    saveButton = makeButton<QMSVGButton>("Save Button", "S", "Save Current Preset");
    loadButton = makeButton<QMSVGButton>("Load Button", "L", "Load Preset From File");
    nameButton = makeButton<juce::TextButton>("Preset Pop", {}, "Preset Selection");
    previousButton = makeButton<QMSVGButton>("Previous Preset", "<", "Previous Preset");
    nextButton = makeButton<QMSVGButton>("Next Preset", ">", "Next Preset");
    diceButton = makeButton<QMSVGButtonNoRightClick>("Preset Pop", "R",
                                                     "Randomize Preset (Right-click for more options)");
    optionsButton->getProperties().set(leftRounding, outerRounding);
    diceButton->getProperties().set(rightRounding, outerRounding);

    loadIcon = QMEditorArt::make(QMEditorArt::Image::load);
    saveIcon = QMEditorArt::make(QMEditorArt::Image::save);
    optionsIcon = QMEditorArt::make(QMEditorArt::Image::options);
    previousIcon = QMEditorArt::make(QMEditorArt::Image::previous);
    nextIcon = QMEditorArt::make(QMEditorArt::Image::next);
    diceIcon = QMEditorArt::make(QMEditorArt::Image::dice);

    for (juce::Button* b :
         {static_cast<juce::Button*>(optionsButton.get()), static_cast<juce::Button*>(saveButton.get()),
          static_cast<juce::Button*>(loadButton.get()), static_cast<juce::Button*>(nameButton.get()),
          static_cast<juce::Button*>(previousButton.get()), static_cast<juce::Button*>(nextButton.get()),
          static_cast<juce::Button*>(diceButton.get())})
    {
        b->addListener(this);
        b->setLookAndFeel(buttonLook.get());
        addAndMakeVisible(*b);
    }
    // Options never moves, so resized leaves it out.
    optionsButton->setBounds(0, 0, buttonSize, buttonSize);

    if (optionsPanel != nullptr)
    {
        // Laid out first, because the popup item takes the panel's width and height as they are
        // now. The item refers to the panel without owning it, so the panel must outlive the
        // popup. The final false keeps a click inside the panel from choosing the item and closing
        // the menu.
        optionsPanel->layoutPanel();
        optionsPopup.addCustomItem(1, *optionsPanel, optionsPanel->getWidth(), optionsPanel->getHeight(),
                                   false);
    }
    if (randomizationPanel != nullptr)
    {
        // The panel's constructor leaves it 200 high; this call gives it the height its rows need,
        // 266 with one effect row.
        randomizationPanel->layoutPanel();
        randomizationPopup.addCustomItem(1, *randomizationPanel, randomizationPanel->getWidth(),
                                         randomizationPanel->getHeight(), false);
    }
    rebuildPresetMenu();
    updatePresetName();
    // Calls resized, which uses the buttons without a null test, so they must exist by now.
    setSize(initialWidth, initialHeight);
    appliedIconColour = juce::Colour(0xff000000);
    // Icons start black; set them once so the buttons show them before the first colour change.
    optionsButton->setImages(optionsIcon.get());
    saveButton->setImages(saveIcon.get());
    loadButton->setImages(loadIcon.get());
    previousButton->setImages(previousIcon.get());
    nextButton->setImages(nextIcon.get());
    diceButton->setImages(diceIcon.get());
    applyColourScheme();
    // Listens to the child components as well, since a right click on the dice goes to that button
    // and not to the bar.
    addMouseListener(this, true);
    setWantsKeyboardFocus(false);
}

// The looks are declared after the buttons and the menu, so they are destroyed before them.
// Detaching them here leaves nothing pointing to a look that is gone.
QMPresetMenu::~QMPresetMenu()
{
    for (juce::Button* b :
         {static_cast<juce::Button*>(optionsButton.get()), static_cast<juce::Button*>(saveButton.get()),
          static_cast<juce::Button*>(loadButton.get()), static_cast<juce::Button*>(nameButton.get()),
          static_cast<juce::Button*>(previousButton.get()), static_cast<juce::Button*>(nextButton.get()),
          static_cast<juce::Button*>(diceButton.get())})
        b->setLookAndFeel(nullptr);
    presetMenu.setLookAndFeel(nullptr);
    removeMouseListener(this);
}

// An index outside 0 to 5 gives null. The bar keeps ownership of the drawable.
juce::Drawable* QMPresetMenu::getIcon(int index) const
{
    juce::Drawable* icons[] = {loadIcon.get(),     saveIcon.get(), optionsIcon.get(),
                               previousIcon.get(), nextIcon.get(), diceIcon.get()};
    return index >= 0 && index < 6 ? icons[index] : nullptr;
}

void QMPresetMenu::updatePresetName()
{
    if (manager != nullptr)
    {
        const auto name = manager->getCurrentName();
        if (nameButton->getButtonText() != name)
            nameButton->setButtonText(name);
    }
}

// Works only when the scheme's text colour differs from the one the icons have. As paint calls
// this, the repaint at the end would lead to endless painting without that early return.
void QMPresetMenu::applyColourScheme()
{
    const auto c = colourScheme.text;
    if (c == appliedIconColour)
        return;
    const std::pair<juce::Drawable*, QMSVGButton*> pairs[] = {
        {loadIcon.get(), loadButton.get()},       {saveIcon.get(), saveButton.get()},
        {optionsIcon.get(), optionsButton.get()}, {previousIcon.get(), previousButton.get()},
        {nextIcon.get(), nextButton.get()},       {diceIcon.get(), diceButton.get()}};
    for (auto [icon, button] : pairs)
        if (icon != nullptr)
        {
            // Looks for the old colour in the drawing, so appliedIconColour may change only after
            // the loop, once every icon has been recoloured.
            icon->replaceColour(appliedIconColour, c);
            button->setImages(icon);
        }
    buttonLook->mainColour = colourScheme.panelBackground;
    buttonLook->fillColour = colourScheme.controlBackground;
    buttonLook->setColour(juce::TextButton::textColourOnId, c);
    buttonLook->setColour(juce::TextButton::textColourOffId, c);
    nameButton->setColour(juce::TextButton::textColourOnId, c);
    nameButton->setColour(juce::TextButton::textColourOffId, c);
    if (optionsPanel != nullptr)
        optionsPanel->applyColourScheme();
    if (randomizationPanel != nullptr)
    {
        randomizationPanel->applyColourScheme();
        randomizationPanel->repaint();
    }
    appliedIconColour = c;
    repaint();
}

void QMPresetMenu::rebuildPresetMenu()
{
    // The folders are read again only when they changed, and the menu (thousands of items) is built again
    // only from a new reading.
    if (manager != nullptr)
    {
        manager->refresh();
        // An equal count means the menu still matches the manager's lists. The stored count starts
        // at -1, which lets the first call through for any count from 0 up.
        if (manager->getScanCount() == menuScanCount)
            return;
        menuScanCount = manager->getScanCount();
    }
    presetMenu.clear();
    presetMenu.setLookAndFeel(menuLook.get());
    presetMenu.addItem(savePresetItem, "Save Preset");
    presetMenu.addItem(savePresetAsItem, "Save Preset As...");
    presetMenu.addItem(loadPresetItem, "Load Preset...");
    presetMenu.addItem(loadRandomItem, "Load Random Preset");
    presetMenu.addItem(deletePresetItem, "Delete Preset");
    presetMenu.addItem(resetItem, "Reset to Defaults");
    presetMenu.addItem(unlockItem, "Unlock All Controls");
    presetMenu.addSeparator();
    if (manager == nullptr)
        return;
    // The submenus are copied in, so a new scan reaches this menu only through another build.
    presetMenu.addSubMenu("Factory Presets", manager->getFactoryPresetsMenu());
    presetMenu.addSubMenu("User Presets", manager->getUserPresetsMenu());
    if (manager->hasExtraFolder())
        presetMenu.addSubMenu(manager->extraFolderName, manager->extraMenu);
}

// Negative IDs are the fixed commands, 0 is a menu closed without a choice and loads nothing, and
// positive IDs are presets counted from 1: item 5 loads preset 4.
void QMPresetMenu::handlePresetMenuResult(int itemId)
{
    if (manager != nullptr)
    {
        switch (itemId)
        {
        case savePresetItem:
            manager->saveCurrentPreset();
            break;
        case savePresetAsItem:
            manager->savePresetAs();
            break;
        case loadPresetItem:
            manager->loadPresetWithChooser();
            break;
        case loadRandomItem:
            // nextInt needs a limit above 0, hence the test. Its result already counts from 0, so
            // it goes in without the minus one of the default case: 10 presets give 0 to 9.
            if (manager->numPresets > 0)
                manager->loadPresetByMenuId(juce::Random::getSystemRandom().nextInt(manager->numPresets));
            break;
        case deletePresetItem:
            manager->deleteCurrentPreset();
            break;
        case resetItem:
            manager->resetToDefaultPreset();
            break;
        case unlockItem:
            manager->unlockAll();
            break;
        default:
            if (itemId > 0)
                manager->loadPresetByMenuId(itemId - 1);
            break;
        }
    }
    updatePresetName();
}

// The panel lives on between openings, so its values are refreshed before it is shown again.
void QMPresetMenu::showOptionsPopup()
{
    ++optionsPopupsShown;
    if (optionsPanel != nullptr)
        optionsPanel->refreshValues();
    if (popupsEnabled)
        optionsPopup.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(optionsButton.get()));
}

// Needs no refresh: the panel's own controls hold the settings and show them as they were left.
void QMPresetMenu::showRandomizationPopup()
{
    ++randomizationPopupsShown;
    if (popupsEnabled)
        randomizationPopup.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(diceButton.get()));
}

// Buttons are told apart by address, because three of them share the name "Preset Pop". Without a
// manager no click does anything, the options popup included.
void QMPresetMenu::buttonClicked(juce::Button* button)
{
    if (manager == nullptr)
        return;
    if (button == loadButton.get())
        manager->loadPresetWithChooser();
    else if (button == saveButton.get())
        manager->savePresetAs();
    else if (button == optionsButton.get())
        showOptionsPopup();
    else if (button == previousButton.get())
    {
        if (!manager->isStepBlocked())
            manager->loadPreviousPreset();
    }
    else if (button == nextButton.get())
    {
        if (!manager->isStepBlocked())
            manager->loadNextPreset();
    }
    else if (button == nameButton.get())
    {
        // The menu opens asynchronously: this method goes on at once and the choice arrives in the
        // callback, where the bar is null if it was deleted while the menu was open. The plus sign
        // turns the lambda into the plain function pointer that forComponent needs to deduce its
        // types.
        rebuildPresetMenu();
        menuLook->applyColourScheme();
        if (popupsEnabled)
            presetMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(nameButton.get()),
                                     juce::ModalCallbackFunction::forComponent(
                                         +[](int result, QMPresetMenu* bar)
                                         {
                                             if (bar != nullptr)
                                                 bar->handlePresetMenuResult(result);
                                         },
                                         this));
    }
    else if (button == diceButton.get())
        manager->randomizeCurrent();
    updatePresetName();
}

// The event may come from a child, so its position is converted to the bar's coordinates before it
// is compared with the dice's bounds.
void QMPresetMenu::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;
    const auto position = e.getEventRelativeTo(this).getPosition();
    if (diceButton->getBounds().contains(position))
        showRandomizationPopup();
}

void QMPresetMenu::paint(juce::Graphics&)
{
    applyColourScheme();
}

// The name takes the width the other buttons leave. At the initial 260 it spans 99 to 146, with
// previous at 147, next at 179 and the dice at 212. Below 213 its width stays 0 instead of going
// negative.
void QMPresetMenu::resized()
{
    const int w = getWidth();
    saveButton->setBounds(buttonStep, 0, buttonSize, buttonSize);
    loadButton->setBounds(2 * buttonStep, 0, buttonSize, buttonSize);
    nameButton->setBounds(nameX, 0, juce::jmax(0, w - nameWidthLess), buttonSize);
    previousButton->setBounds(w - previousFromRight, 0, buttonSize, buttonSize);
    nextButton->setBounds(w - nextFromRight, 0, buttonSize, buttonSize);
    diceButton->setBounds(w - diceFromRight, 0, buttonSize, buttonSize);
}
