/*
 * Ties a panel's controls to the processor's parameters and keeps the two in step. The attach
 * methods bind a control, list it for refreshing and enter it in parameterIndexMap, which later
 * answers the host's highlight requests. While the window is open a timer pulls parameter values
 * into the controls, and listener callbacks push the user's changes back. initialise() comes
 * before setupLayout(), which needs the toolbar to exist in order to place it.
 */
#include "editor/QMPluginEditor.h"

#include "editor/QMOVToolbar.h"
#include "editor/QMPluginEditorWindow.h"
#include "gui/controls/QMButton.h"
#include "gui/controls/QMComboBox.h"
#include "gui/controls/QMComboBoxLR.h"
#include "gui/controls/QMLabeledSlider.h"
#include "gui/controls/QMParameterLabel.h"
#include "gui/controls/QMSlider.h"
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"
#include "processor/QMPluginProcessor.h"
#include "processor/options/QMOption.h"
#include "processor/options/QMOptionsStore.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/QMParameterComboBox.h"

namespace
{
// The colours the panel writes before the skin overwrites them.
void writeStartColours(QMColourScheme& s)
{
    s.accent = juce::Colour(0xffdd0b0b);
    s.inactive = juce::Colour(0xff808080);
    s.fixedAccent = juce::Colour(0xffdd0b0b);
    s.controlBackground = juce::Colour(0xffffffff);
    s.panelBackground = juce::Colour(0xff222222);
    s.text = juce::Colour(0xff000000);
    s.labelEditBackground = juce::Colours::white.withAlpha((juce::uint8)76);
    s.tooltipText = juce::Colour(0xffffffff);
    s.tooltipBackground = juce::Colour(0xff000000);
    s.outline = juce::Colour(0xff000000);
}

// Selected text gets a transparent highlight and keeps the normal text colour, and the edit
// outline is transparent too. Editing therefore shows only through the background.
void colourValueLabel(juce::Label& label, const QMColourScheme& s)
{
    const auto t = s.text;
    label.setColour(juce::Label::textColourId, t);
    label.setColour(juce::Label::textWhenEditingColourId, t);
    label.setColour(juce::TextEditor::highlightColourId, juce::Colour(0x00000000));
    label.setColour(juce::TextEditor::highlightedTextColourId, t);
    label.setColour(juce::Label::backgroundWhenEditingColourId, s.labelEditBackground);
    label.setColour(juce::Label::outlineWhenEditingColourId, juce::Colour(0x00000000));
}

// Attaching a control twice must not list it twice, or each refresh would handle it twice. The
// search is linear, which suits lists filled once at start-up.
template <typename T> void appendOnce(std::vector<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}
} // namespace

QMPluginEditor::QMPluginEditor(QMPluginProcessor& p)
    : processor(p), colourScheme(p.colourScheme), tooltipWindow(std::make_unique<QMTooltipWindow>(this)),
      lookAndFeel(std::make_unique<QMLookAndFeel>())
{
    lookAndFeel->colourScheme = &colourScheme;
    // One slot per parameter, null until mapControl() fills it. The map is not resized later, so
    // its size is the bound for each index check.
    parameterIndexMap.assign(processor.parameters.size(), nullptr);
}

QMPluginEditor::~QMPluginEditor()
{
    // Stopped first so that no refresh can run on controls that are being taken down.
    stopTimer();
    // The look-and-feel is still set on the tooltip window, the row's panels and open menus.
    releaseLookAndFeels();
    tooltipWindow.reset();
    presetBrowser.reset();
    // The row is held by the processor, so it is detached rather than deleted. The parent test
    // leaves it alone if it now sits in another component.
    if (auto* row = processor.modulationManager.get(); row != nullptr && row->getParentComponent() == this)
        removeChildComponent(row);
    lookAndFeel.reset();
    toolbar.reset();
}

void QMPluginEditor::initialise()
{
    wrapperTypeName = QMPluginProcessor::getWrapperTypeName(static_cast<int>(processor.wrapperType));
    // Makes sliderValueChanged() ignore changes until set-up is done, so filling the sliders
    // cannot write to the parameters.
    initialising = true;
    writeStartColours(colourScheme);

    toolbar = std::make_unique<QMOVToolbar>(processor);
    addAndMakeVisible(*toolbar);

    attachSliders();
    attachHook1();
    attachHook2();
    attachComboBoxes();
    attachButtons();

    setLookAndFeel(lookAndFeel.get());
    setFonts();

    // Clearing on both sides of the refresh leaves no box marked as changed by the user, whatever
    // attaching or refreshing did to the flags.
    clearPendingComboChanges();
    refreshAllControls();
    clearPendingComboChanges();

    tooltipWindow->setLookAndFeel(lookAndFeel.get());
    initialising = false;
}

// The panel must already have its size: the toolbar's place, the design size and the aspect ratio
// are all read from the current bounds.
void QMPluginEditor::setupLayout()
{
    layoutToolbar();
    attachModulationManager();
    recordDesignSize();
    updateAspectRatio();
    repaint();
}

void QMPluginEditor::attachModulationManager()
{
    if (auto* row = processor.modulationManager.get())
    {
        addAndMakeVisible(*row);
        row->updateLayout(false);
    }
}

// Open menus are dismissed first, as they may still draw with the look that is about to go. The
// null test lets this run when the tooltip window no longer exists.
void QMPluginEditor::releaseLookAndFeels()
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (tooltipWindow != nullptr)
        tooltipWindow->setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

// Spans the full width at the bottom edge, so it has to be called again whenever the panel's size
// changes.
void QMPluginEditor::layoutToolbar()
{
    if (toolbar != nullptr)
        toolbar->setBounds(0, getHeight() - toolbarHeight, getWidth(), toolbarHeight);
}

void QMPluginEditor::recordDesignSize()
{
    designWidth = getWidth();
    designHeight = getHeight();
    setBounds(getX(), getY(), designWidth, designHeight);
}

void QMPluginEditor::setDesignSize(int width, int height)
{
    designWidth = width;
    designHeight = height;
    setBounds(getX(), getY(), width, height);
    // Has to follow setBounds(), because the ratio is taken from the actual bounds and not from
    // the design fields.
    updateAspectRatio();
}

// Computes height over width and tells the window only when the result differs. Going from 800 by
// 400 to 1600 by 800 gives 0.5 both times, so nothing is sent; 800 by 600 gives 0.75 and is passed
// on. A width below 1 is refused, as it would mean dividing by zero.
void QMPluginEditor::updateAspectRatio()
{
    if (getWidth() < 1)
        return;
    const float r = static_cast<float>(getHeight()) / static_cast<float>(getWidth());
    if (r == aspectRatio)
        return;
    aspectRatio = r;
    if (hostWindow != nullptr)
        hostWindow->applyAspectRatio();
}

QMParameter* QMPluginEditor::getParameter(int index) const
{
    return processor.getParameterByIndex(index);
}

// An index outside the map is ignored. If two controls are attached to the same parameter, the
// later one takes the slot and is the one the host can highlight.
void QMPluginEditor::mapControl(int index, QMParamControl* control)
{
    if (index >= 0 && index < static_cast<int>(parameterIndexMap.size()))
        parameterIndexMap[(size_t)index] = control;
}

// Without a slider or a parameter nothing is bound or listed, so refreshSliders() never meets a
// half-attached slider.
void QMPluginEditor::attachSlider(QMSlider* slider, int index)
{
    auto* parameter = getParameter(index);
    if (slider == nullptr || parameter == nullptr)
        return;
    slider->parameterIndex = index;
    slider->setParameter(parameter);
    if (slider->lockIndicator != nullptr)
        slider->lockIndicator->refresh();
    // A labelled slider carries a value label of its own, which needs the same parameter and lock
    // state as the slider.
    if (auto* labeled = dynamic_cast<QMLabeledSlider*>(slider))
    {
        labeled->label.setParameter(parameter);
        if (labeled->label.lockIndicator != nullptr)
            labeled->label.lockIndicator->refresh();
    }
    // A double-click, or a single click with alt held, returns the slider to the parameter's
    // default.
    slider->setDoubleClickReturnValue(true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);
    slider->setValue(parameter->getValue(), juce::dontSendNotification);
    slider->setMouseClickGrabsKeyboardFocus(false);
    // Removing before adding keeps a repeated attach from registering this listener twice.
    slider->removeListener(this);
    slider->addListener(this);
    appendOnce(sliders, slider);
    if (auto* pin = dynamic_cast<PinComponent*>(parameter->getModulationPin()))
        slider->addCompanion(pin);
    mapControl(index, slider);
}

// More lenient than attachSlider(): a box whose index has no choice parameter is still listed,
// mapped and set up, but keeps the items it came with.
void QMPluginEditor::attachComboBox(QMComboBox* comboBox, int index)
{
    if (comboBox == nullptr)
        return;
    appendOnce(comboBoxes, comboBox);
    comboBox->parameterIndex = index;
    if (auto* choice = dynamic_cast<QMParameterComboBox*>(getParameter(index)))
    {
        comboBox->setParameter(choice);
        if (comboBox->lockIndicator != nullptr)
            comboBox->lockIndicator->refresh();
        comboBox->refreshItems();
    }
    // A provisional choice so that the box is not blank; notifications are off, so no parameter
    // changes. The refresh in initialise() follows.
    if (comboBox->getNumItems() > 0)
        comboBox->setSelectedItemIndex(0, juce::dontSendNotification);
    comboBox->setEditableText(false);
    comboBox->setMouseClickGrabsKeyboardFocus(false);
    comboBox->setScrollWheelEnabled(true);
    mapControl(index, comboBox);
}

// Same pattern as attachSlider(), except that the value is not set here; it arrives with the next
// refreshButtons().
void QMPluginEditor::attachButton(QMButton* button, int index)
{
    auto* parameter = getParameter(index);
    if (button == nullptr || parameter == nullptr)
        return;
    appendOnce(buttons, button);
    button->parameterIndex = index;
    button->setParameter(parameter);
    if (button->lockIndicator != nullptr)
        button->lockIndicator->refresh();
    button->setMouseClickGrabsKeyboardFocus(false);
    button->removeListener(this);
    button->addListener(this);
    // The dynamic_cast also covers a parameter without a pin: null stays null and no companion is
    // added.
    if (auto* pin = dynamic_cast<PinComponent*>(parameter->getModulationPin()))
        button->addCompanion(pin);
    mapControl(index, button);
}

// Runs on each timer tick as well as during initialise(), so anything added here should stay cheap
// and tolerate a missing modulation row.
void QMPluginEditor::refreshAllControls()
{
    refreshSliders();
    refreshParameterLabels();
    refreshButtons();
    refreshComboBoxes();
    if (auto* row = processor.modulationManager.get())
        row->refreshControls();
}

void QMPluginEditor::refreshSliders()
{
    for (auto* s : sliders)
        s->refreshFromParameter();
}

void QMPluginEditor::refreshParameterLabels()
{
    // Labels not yet bound to a parameter are passed over.
    for (auto* label : parameterLabels)
        if (label->getParameter() != nullptr)
            label->refreshFromParameter();
}

void QMPluginEditor::refreshButtons()
{
    for (auto* b : buttons)
        b->refreshFromParameter();
}

void QMPluginEditor::refreshComboBoxes()
{
    for (auto* c : comboBoxes)
        c->refreshFromParameter();
}

void QMPluginEditor::clearPendingComboChanges()
{
    for (auto* c : comboBoxes)
        c->pendingUserChange = false;
}

void QMPluginEditor::applyTooltipOption()
{
    const auto* option = processor.findOption("EnableTooltips");
    // If the option cannot be found, tooltips are off; any value other than 0 turns them on.
    lookAndFeel->tooltipsShown = option != nullptr && option->getValue() != 0.0f;
}

void QMPluginEditor::updateModulationColours()
{
    if (auto* row = processor.modulationManager.get())
        row->updateColours();
}

// Pushes the scheme's text colour into controls that hold colours of their own, so it must run
// again after the scheme changes.
void QMPluginEditor::applyColourScheme()
{
    const auto t = colourScheme.text;
    lookAndFeel->setColour(juce::Label::textColourId, t);
    for (auto* label : parameterLabels)
        colourValueLabel(*label, colourScheme);
    for (auto* label : plainLabels)
        label->setColour(juce::Label::textColourId, t);
    for (auto* c : comboBoxes)
    {
        c->setColour(juce::ComboBox::textColourId, t);
        c->setColour(juce::ComboBox::arrowColourId, t);
        if (auto* lr = dynamic_cast<QMComboBoxLR*>(c))
            lr->setArrowColour(t);
    }
    for (auto* s : sliders)
        if (auto* labeled = dynamic_cast<QMLabeledSlider*>(s))
            colourValueLabel(labeled->label, colourScheme);
    if (presetBrowser != nullptr)
        presetBrowser->toFront(false);
}

// "0.25" gives 0.25, while "7" is cut to 1 and "-3" to 0. Text without a number reads as 0. The
// finite test is needed because NaN would pass through jlimit() unchanged.
float QMPluginEditor::textToNormalisedValue(const juce::String& text)
{
    const double v = text.getDoubleValue();
    return std::isfinite(v) ? juce::jlimit(0.0f, 1.0f, static_cast<float>(v)) : 0.0f;
}

// Options are reloaded before the timer starts, so the first tick already works with the file's
// current contents.
void QMPluginEditor::windowOpened()
{
    if (processor.optionsStore != nullptr)
        processor.optionsStore->reloadOptionsFile();
    startTimer(refreshMilliseconds);
}

void QMPluginEditor::windowClosed()
{
    stopTimer();
}

// Looks at the component itself and then one level up, which finds the control when the mouse is
// over a direct child such as its text box. Anything nested deeper gives null.
QMParamControl* QMPluginEditor::findParamControl(juce::Component& component)
{
    if (auto* control = dynamic_cast<QMParamControl*>(&component))
        return control;
    if (auto* parent = component.getParentComponent())
        return dynamic_cast<QMParamControl*>(parent);
    return nullptr;
}

void QMPluginEditor::setControlHighlight(
    const juce::AudioProcessorEditor::ParameterControlHighlightInfo& info)
{
    const int i = info.parameterIndex;
    // The index comes from the host, so both its range and an empty slot are checked.
    if (i >= 0 && i < static_cast<int>(parameterIndexMap.size()))
        if (auto* control = parameterIndexMap[(size_t)i])
            control->setHighlight(info.isHighlighted, info.suggestedColour);
}

// Lets the host find the parameter under the mouse. -1 means there is none, and is also the answer
// for a parameter that cannot be automated.
int QMPluginEditor::getControlParameterIndex(juce::Component& component) const
{
    auto* control = findParamControl(component);
    if (control == nullptr || control->getParameter() == nullptr || !control->getParameter()->isAutomatable())
        return -1;
    return control->parameterIndex;
}

// Polling on the message thread picks up values changed elsewhere, such as by host automation,
// without the parameters having to call into the interface.
void QMPluginEditor::timerCallback()
{
    refreshAllControls();
}

void QMPluginEditor::sliderValueChanged(juce::Slider* slider)
{
    if (initialising)
        return;
    if (auto* s = dynamic_cast<QMSlider*>(slider))
        s->sendValueToParameter();
}

// Opens the gesture that lets the host treat the whole drag as one edit. sliderDragEnded() tests
// the same conditions, so each begin gets its end; change the two together.
void QMPluginEditor::sliderDragStarted(juce::Slider* slider)
{
    if (auto* s = dynamic_cast<QMSlider*>(slider); s != nullptr && s->getParameter() != nullptr)
        if (s->getParameter()->isAutomatable())
            s->getParameter()->beginChangeGesture();
}

void QMPluginEditor::sliderDragEnded(juce::Slider* slider)
{
    if (auto* s = dynamic_cast<QMSlider*>(slider); s != nullptr && s->getParameter() != nullptr)
        if (s->getParameter()->isAutomatable())
            s->getParameter()->endChangeGesture();
}

void QMPluginEditor::buttonClicked(juce::Button* button)
{
    if (auto* b = dynamic_cast<QMButton*>(button))
        b->sendValueToParameter();
}

// Takes the base type that JUCE's listeners deliver; a box that is not a QMComboBox is ignored.
void QMPluginEditor::forwardComboBoxChange(juce::ComboBox* comboBox)
{
    if (auto* c = dynamic_cast<QMComboBox*>(comboBox))
        c->sendValueToParameter();
}
