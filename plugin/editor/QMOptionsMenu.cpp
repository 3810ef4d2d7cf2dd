/*
 * Runs the options panel: it creates a control for each option handed to it, stacks the controls
 * in two groups, and carries values between them and the options. Controls are added first;
 * layoutPanel() then places them and sets the panel's height, refreshValues() fills them in and
 * applyColourScheme() colours them. A user's change travels the other way, through the listener
 * callbacks into the option and on to the processor's saveOption().
 */
#include "editor/QMOptionsMenu.h"

#include "editor/QMPluginEditorWindow.h"
#include "gui/QMEmbeddedTypefaces.h"
#include "gui/controls/QMOptionButton.h"
#include "gui/controls/QMOptionComboBox.h"
#include "processor/QMPluginProcessor.h"
#include "processor/options/QMOption.h"

namespace
{
constexpr int margin = 8, optionX = 13, labelX = 9, labelWidth = 60, comboX = 73;

// The black text is only a starting value, which applyColourScheme() replaces. A minimum
// horizontal scale of 1 stops JUCE from squeezing the long heading text, so it wraps within the
// heading's height.
void setUpHeading(juce::Label& label)
{
    label.setFont(
        juce::Font(QMOptionsMenu::headingFontHeight, juce::Font::plain).withTypefaceStyle("Regular"));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setEditable(false, false, false);
    label.setColour(juce::Label::textColourId, juce::Colour(0xff000000));
    label.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    label.setMinimumHorizontalScale(1.0f);
}

// The button is a command drawn as a tick box: its toggle state is fixed to on, and a click does
// not change it.
void setUpSizeButton(juce::ToggleButton& button, const juce::String& tooltip, juce::LookAndFeel& look,
                     juce::Button::Listener& listener)
{
    button.setTooltip(tooltip);
    button.setLookAndFeel(&look);
    button.setClickingTogglesState(false);
    button.setToggleState(true, juce::dontSendNotification);
    button.addListener(&listener);
}
} // namespace

void setPanelFonts(QMLookAndFeel& look)
{
    look.setTypeface1(getEmbeddedRegularTypeface(), 1.2f);
    look.setTypeface3(getEmbeddedBoldTypeface(), 1.2f);
    look.setTypeface4(getEmbeddedRegularTypeface(), 1.4f);
    look.hideToggleSquare = true;
    look.applyColourScheme();
}

QMOptionsMenu::QMOptionsMenu(QMPluginProcessor& p)
    : processor(p), colourScheme(&p.colourScheme), labelLook(std::make_shared<QMLookAndFeel>()),
      buttonLook(std::make_shared<QMEffectButtonLookAndFeel>()),
      globalHeading("new label", "The following options will persist between all instances of the plug-in."),
      instanceHeading("instance label", "The following options are unique to the current instance only."),
      resetSizeButton("Reset Size"), saveSizeButton("Save Size as Default")
{
    // The scheme pointer is set before setPanelFonts(), which ends by applying the scheme. The
    // cast gives both list entries the same pointer type.
    for (QMLookAndFeel* look : {labelLook.get(), static_cast<QMLookAndFeel*>(buttonLook.get())})
    {
        look->colourScheme = colourScheme;
        setPanelFonts(*look);
    }
    setLookAndFeel(labelLook.get());
    setUpHeading(globalHeading);
    setUpHeading(instanceHeading);
    addAndMakeVisible(globalHeading);
    addAndMakeVisible(instanceHeading);
    setUpSizeButton(resetSizeButton, "Reset the plugin interface's size to default.", *buttonLook, *this);
    setUpSizeButton(saveSizeButton, "Save the current interface size as default for new plugin instances.",
                    *buttonLook, *this);
    addAndMakeVisible(resetSizeButton);
    addAndMakeVisible(saveSizeButton);
    applyColourScheme();
    refreshValues();
    setSize(defaultWidth, defaultHeight);
}

QMOptionsMenu::~QMOptionsMenu()
{
    // The controls drop their looks before the members holding those looks go, since JUCE expects
    // no component to be using a look-and-feel when it is destroyed.
    resetSizeButton.setLookAndFeel(nullptr);
    saveSizeButton.setLookAndFeel(nullptr);
    for (auto& b : optionButtons)
        b->setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
    optionButtons.clear();
    optionComboBoxes.clear();
    optionLabels.clear();
}

// A null option is skipped, so a caller can pass the result of a failed lookup. The new button has
// no bounds until layoutPanel() runs.
void QMOptionsMenu::addButtonOption(QMOption* option)
{
    if (option == nullptr)
        return;
    auto button = std::make_unique<QMOptionButton>(*option);
    button->addListener(this);
    button->setLookAndFeel(buttonLook.get());
    addAndMakeVisible(*button);
    optionButtons.push_back(std::move(button));
}

void QMOptionsMenu::addComboBoxOption(QMOption* option)
{
    if (option == nullptr)
        return;
    auto box = std::make_unique<QMOptionComboBox>(option);
    box->setEditableText(false);
    box->setMouseClickGrabsKeyboardFocus(false);
    box->setScrollWheelEnabled(true);
    box->addListener(this);
    auto label = std::make_unique<juce::Label>(option->getTitle(), option->getTitle());
    label->setEditable(false, false, false);
    label->setMouseClickGrabsKeyboardFocus(false);
    addAndMakeVisible(*box);
    addAndMakeVisible(*label);
    // Box and label are stored at the same index of their two lists. layoutPanel() pairs them by
    // that index, so anything that adds, removes or reorders must treat both alike.
    optionComboBoxes.push_back(std::move(box));
    optionLabels.push_back(std::move(label));
}

// Stacks everything from the top down with a running y, global options first, and within each
// group tick buttons before choice boxes. Call it again after adding options, as resized() does
// nothing. With no options at all, the size buttons end at 60, the global heading spans 70 to 130,
// the hidden instance heading starts at 152, and the panel becomes 178 high.
void QMOptionsMenu::layoutPanel()
{
    const int w = getWidth();
    resetSizeButton.setBounds(margin, margin, w - 26, rowHeight);
    saveSizeButton.setBounds(margin, resetSizeButton.getBottom() + 4, w - 26, rowHeight);
    globalHeading.setBounds(margin, saveSizeButton.getBottom() + 10, headingWidth, headingHeight);
    int y = globalHeading.getBottom() + 10;

    const auto isInstance = [](const QMOptionControl& c)
    {
        return c.option != nullptr && c.option->perInstance != 0;
    };
    // Places the buttons of one group, advances the shared y past them and returns how many there
    // were. A control without an option counts as global.
    const auto placeButtons = [&](bool instance)
    {
        int placed = 0;
        for (auto& b : optionButtons)
            if (isInstance(*b) == instance)
            {
                b->setBounds(optionX, y, w - 26, rowHeight);
                y += rowStep;
                ++placed;
            }
        return placed;
    };
    const auto placeCombos = [&](bool instance, int step)
    {
        int placed = 0;
        for (size_t i = 0; i < optionComboBoxes.size(); ++i)
            if (isInstance(*optionComboBoxes[i]) == instance)
            {
                optionLabels[i]->setBounds(labelX, y, labelWidth, rowHeight);
                optionComboBoxes[i]->setBounds(comboX, y, w - 85, rowHeight);
                y += step;
                ++placed;
            }
        return placed;
    };

    placeButtons(false);
    y += 6;
    placeCombos(false, rowStep);
    instanceHeading.setBounds(margin, y + 6, headingWidth, headingHeight);
    y = instanceHeading.getBottom() + 6;
    int instanceEntries = placeButtons(true);
    y += 6;
    instanceEntries += placeCombos(true, instanceComboStep);
    instanceHeading.setVisible(instanceEntries > 0);
    // With no per-instance entries the heading is hidden, so y goes back to just below its top and
    // its height leaves no gap.
    if (instanceEntries == 0)
        y = instanceHeading.getY() + 6;
    // Only the height is computed here; the width stays as the caller set it.
    setBounds(getX(), getY(), w, y + 20);
}

// Brings the controls in line with the options. Notifications are suppressed, because otherwise
// the callbacks below would write each value back and save it.
void QMOptionsMenu::refreshValues()
{
    for (auto& b : optionButtons)
    {
        processor.readOption(b->option);
        b->setToggleState(b->option->getValue() != 0.0f, juce::dontSendNotification);
    }
    for (auto& c : optionComboBoxes)
    {
        const float v = c->option->getValue();
        // The range is tested before the cast, since converting NaN or a huge float to int is
        // undefined. With three items, 2.0 selects index 2, while 3.0, -1.0 or NaN give -1, which
        // clears the selection.
        const int index = std::isfinite(v) && v >= 0.0f && v < (float)c->getNumItems() ? (int)v : -1;
        c->setSelectedItemIndex(index, juce::dontSendNotification);
    }
}

void QMOptionsMenu::applyColourScheme()
{
    if (colourScheme == nullptr)
        return;
    const auto text = colourScheme->text;
    // Kept for paint(), which is why the method ends with a repaint.
    backgroundColour = colourScheme->controlBackground;
    globalHeading.setColour(juce::Label::textColourId, text);
    instanceHeading.setColour(juce::Label::textColourId, text);
    labelLook->applyColourScheme();
    buttonLook->applyColourScheme();
    for (auto& label : optionLabels)
    {
        label->setColour(juce::Label::textColourId, text);
        label->setColour(juce::TextEditor::textColourId, text);
    }
    for (auto& c : optionComboBoxes)
        c->setColour(juce::ComboBox::textColourId, text);
    repaint();
}

void QMOptionsMenu::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
}

void QMOptionsMenu::buttonClicked(juce::Button* button)
{
    if (button == &resetSizeButton)
    {
        // The popup holding the panel took its scale from the window when it opened: it closes rather than
        // stay over the editor at the old size.
        if (auto* item = findParentComponentOfClass<juce::PopupMenu::CustomComponent>();
            item != nullptr && item->isShowing())
            item->triggerMenuItem();
        // The cast gives null when no editor is open or the active one is of another type; then
        // there is nothing to resize.
        if (auto* window = dynamic_cast<QMPluginEditorWindow*>(processor.getActiveEditor());
            window != nullptr && window->getPanel() != nullptr)
            window->resetToDesignSize();
        return;
    }
    if (button == &saveSizeButton)
    {
        processor.applyStoredWindowSize();
        return;
    }
    for (auto& b : optionButtons)
        if (b.get() == button)
        {
            // The option stores a tick as 1 or 0, and it takes the new value before saveOption()
            // receives it.
            b->option->setValue(b->getToggleState() ? 1.0f : 0.0f);
            processor.saveOption(b->option);
        }
}

void QMOptionsMenu::comboBoxChanged(juce::ComboBox* comboBox)
{
    for (auto& c : optionComboBoxes)
        if (c.get() == comboBox)
        {
            // The stored value is the item's zero-based index as a float, the form refreshValues()
            // reads back.
            c->option->setValue(static_cast<float>(c->getSelectedItemIndex()));
            processor.saveOption(c->option);
        }
}
