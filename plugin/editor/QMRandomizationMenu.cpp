/*
 * Builds a panel of section switches and a depth bar whose controls are themselves the store of
 * the settings: the getters read toggle states and the slider value directly. The section rows
 * stand top to bottom in layoutRows, which rebuildEffectRowSwitches fills and layoutPanel turns
 * into positions and a panel height. Colours need setColourScheme first and applyColourScheme
 * after it.
 */
#include "editor/QMRandomizationMenu.h"

#include "editor/QMOptionsMenu.h"
#include "gui/QMEmbeddedTypefaces.h"
#include "processor/parameters/QMMixParameters.h"

namespace
{
constexpr int margin = 8, rowX = 13, rowHeight = 24, rowStep = 28;
constexpr int titleWidth = 184, titleHeight = 60;
constexpr int depthLabelWidth = 50, depthLabelHeight = 20, barX = 90, barWidth = 80, barHeight = 8;
constexpr int valueWidth = 40, valueHeight = 20;
constexpr float valueFontHeight = 11.0f, depthLabelFontHeight = 12.0f;
const char* const depthTooltip =
    "Randomization Depth. The range of random values around each control's current value: with a depth of "
    "10% and a control at 50%, the new value falls between 40% and 60%.";

// Every switch starts on, without telling listeners. The button only refers to the look, so the
// look must be detached before it is destroyed.
void setUpSwitch(juce::ToggleButton& button, const juce::String& text, juce::LookAndFeel& look)
{
    button.setButtonText(text);
    button.setClickingTogglesState(true);
    button.setToggleState(true, juce::dontSendNotification);
    button.setLookAndFeel(&look);
}
} // namespace

QMRandomizationMenu::QMRandomizationMenu(QMOptionsMenu&)
    : title("new label", "Clicking the randomize button will randomize the following sections:"),
      mainControls("Main Controls"), modulationRow("Mod Row"), driftPrevention("Drift Prevention"),
      depthControl("Depth"), depthLabel("Depth:", "Depth:"),
      depthParameter(std::make_unique<QMParameterPercent>("Depth", defaultDepth, "Depth")),
      panelLook(std::make_shared<QMLookAndFeel>()), switchLook(std::make_unique<QMEffectButtonLookAndFeel>()),
      sliderLook(std::make_unique<DynamicSliderLookAndFeel>())
{
    setPanelFonts(*panelLook);
    setPanelFonts(*switchLook);
    setLookAndFeel(panelLook.get());

    title.setFont(juce::Font(14.0f, juce::Font::plain).withTypefaceStyle("Regular"));
    title.setJustificationType(juce::Justification::centredLeft);
    title.setEditable(false, false, false);
    // A scale of 1 forbids squeezing the text, so the long sentence wraps within the title's area
    // instead.
    title.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(title);

    setUpSwitch(mainControls, "Main Controls", *switchLook);
    setUpSwitch(modulationRow, "Modulation Row", *switchLook);
    setUpSwitch(driftPrevention, "Drift Prevention", *switchLook);
    addAndMakeVisible(mainControls);
    addAndMakeVisible(modulationRow);
    addAndMakeVisible(driftPrevention);

    depthControl.setParameter(depthParameter.get());
    depthControl.label.setParameter(depthParameter.get());
    depthControl.setSliderStyle(juce::Slider::LinearBar);
    depthControl.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // The interval of 0 makes the range continuous. The start value and the double-click value are
    // both the default, 0.1.
    depthControl.setRange(0.0, 1.0, 0.0);
    depthControl.setValue(defaultDepth, juce::dontSendNotification);
    depthControl.setDoubleClickReturnValue(true, defaultDepth);
    depthControl.setColour(juce::Slider::backgroundColourId, juce::Colour(barColour));
    depthControl.setColour(juce::Slider::trackColourId, juce::Colour(barColour));
    depthControl.setColour(juce::Slider::thumbColourId, juce::Colours::white);
    depthControl.setLookAndFeel(sliderLook.get());
    depthControl.setTooltip(depthTooltip);
    depthControl.addListener(this);
    addAndMakeVisible(depthControl);
    // The value text sits in the panel beside the bar, editable by a double-click.
    addAndMakeVisible(depthControl.label);
    depthControl.label.setEditable(false, true, false);
    depthControl.label.setFont(getEmbeddedBoldTypeface().withHeight(valueFontHeight));
    depthControl.label.setJustificationType(juce::Justification::centredRight);
    depthControl.label.setInterceptsMouseClicks(true, false);
    depthControl.refreshFromParameter();

    depthLabel.setEditable(false, false, false);
    depthLabel.setFont(getEmbeddedBoldTypeface().withHeight(depthLabelFontHeight));
    depthLabel.setTooltip(depthTooltip);
    addAndMakeVisible(depthLabel);

    // Lays the rows out while the panel still has no width. The size set next is provisional: the
    // following layoutPanel call gives the rows their width and the panel its full height, so it
    // belongs before the first showing.
    rebuildEffectRowSwitches();
    setSize(panelWidth, initialHeight);
}

// The looks are declared after the controls that use them and are destroyed first, so each control
// lets go of its look here.
QMRandomizationMenu::~QMRandomizationMenu()
{
    for (auto* b : {&mainControls, &modulationRow, &driftPrevention})
        b->setLookAndFeel(nullptr);
    for (auto& b : effectRowSwitches)
        b->setLookAndFeel(nullptr);
    depthControl.setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
    effectRowSwitches.clear();
}

// Makes the effect switches anew, so they come back on whatever their state was. Deleting a switch
// also takes it off the panel. As layoutRows holds plain pointers to the switches, it is emptied
// and refilled in the same pass. With the count at 1 the loop makes one switch, named "Effect Row
// 1" and labelled "Effect Row".
void QMRandomizationMenu::rebuildEffectRowSwitches()
{
    numEffectRows = 1;
    effectRowSwitches.clear();
    layoutRows.clear();
    layoutRows.push_back(&mainControls);
    for (int i = 0; i < numEffectRows; ++i)
    {
        auto button = std::make_unique<juce::ToggleButton>("Effect Row " + juce::String(i + 1));
        setUpSwitch(*button,
                    numEffectRows == 1 ? juce::String("Effect Row") : "Effect Row " + juce::String(i + 1),
                    *switchLook);
        addAndMakeVisible(*button);
        layoutRows.push_back(button.get());
        effectRowSwitches.push_back(std::move(button));
    }
    layoutRows.push_back(&modulationRow);
    layoutPanel();
}

// Works downwards from the title and derives the panel's height from where it ends. With three
// rows the title ends at 68, the rows start at 78, 106 and 134, y ends at 162 and the height
// becomes 266.
void QMRandomizationMenu::layoutPanel()
{
    // Leaves 13 on each side: a panel 200 wide has rows of 174.
    const int a = getWidth() - 26;
    title.setBounds(margin, margin, titleWidth, titleHeight);
    int y = title.getBottom() + 10;
    for (auto* row : layoutRows)
    {
        row->setBounds(rowX, y, a, rowHeight);
        y += rowStep;
    }
    depthLabel.setBounds(rowX, y + 28, depthLabelWidth, depthLabelHeight);
    depthControl.setBounds(barX, y + 34, barWidth, barHeight);
    // The value text is 20 high and the bar 8, so starting 6 higher puts both on one middle line.
    // Its right edge meets the bar's left.
    depthControl.label.setBounds(depthControl.getX() - valueWidth, depthControl.getY() - 6, valueWidth,
                                 valueHeight);
    driftPrevention.setBounds(rowX, y + 56, a, rowHeight);
    setBounds(getX(), getY(), panelWidth, y + 104);
}

// Hands one pointer to the panel and its three looks. Nothing is recoloured until
// applyColourScheme runs.
void QMRandomizationMenu::setColourScheme(QMColourScheme* scheme)
{
    colourScheme = scheme;
    panelLook->colourScheme = scheme;
    switchLook->colourScheme = scheme;
    sliderLook->colourScheme = scheme;
}

void QMRandomizationMenu::applyColourScheme()
{
    if (colourScheme == nullptr)
        return;
    // A copy that paint uses, so a changed scheme shows only after this method has run again.
    backgroundColour = colourScheme->controlBackground;
    title.setColour(juce::Label::textColourId, colourScheme->text);
    depthLabel.setColour(juce::Label::textColourId, colourScheme->text);
    depthControl.label.setColour(juce::Label::textColourId, colourScheme->text);
    panelLook->applyColourScheme();
    switchLook->applyColourScheme();
    sliderLook->applyColourScheme();
    repaint();
}

// Writes the bar's value to the parameter first and then refreshes the control from it; the other
// order would put the old value back.
void QMRandomizationMenu::sliderValueChanged(juce::Slider* slider)
{
    if (slider != &depthControl)
        return;
    depthControl.sendValueToParameter();
    depthControl.refreshFromParameter();
}

void QMRandomizationMenu::paint(juce::Graphics& g)
{
    // The first fill is opaque and gives a solid ground while backgroundColour is still
    // transparent, as it is before a scheme is applied.
    g.fillAll(juce::Colour(unlinkedFill));
    g.fillAll(backgroundColour);
}

// The result lies within 0 to 1. A value that is not finite gives the default instead, since a NaN
// would pass through the limits.
float QMRandomizationMenu::getDepth() const
{
    const double v = depthControl.getValue();
    return std::isfinite(v) ? juce::jlimit(0.0f, 1.0f, static_cast<float>(v)) : defaultDepth;
}

// A row without a switch counts as off, so with one effect row only row 0 can be on.
bool QMRandomizationMenu::isEffectRowEnabled(int row) const
{
    return row >= 0 && row < static_cast<int>(effectRowSwitches.size()) &&
           effectRowSwitches[(size_t)row]->getToggleState();
}

juce::ToggleButton* QMRandomizationMenu::getEffectRowSwitch(int row) const
{
    return row >= 0 && row < static_cast<int>(effectRowSwitches.size()) ? effectRowSwitches[(size_t)row].get()
                                                                        : nullptr;
}
