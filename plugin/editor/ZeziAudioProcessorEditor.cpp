// The main panel's construction, binding and layout; the periodic refresh lives in
// ZeziAudioProcessorEditorRefresh.cpp.
#include "editor/ZeziAudioProcessorEditor.h"

#include "editor/ComponentTreeReport.h"
#include "editor/QMLogo.h"
#include "editor/QMOVToolbar.h"
#include "editor/QMPresetBrowser.h"
#include "editor/QMPresetMenu.h"

#include "effects/EffectRow.h"
#include "gui/QMEffectButtonLookAndFeel.h"
#include "gui/QMRoundedComponent.h"
#include "gui/WaveformVisualizer.h"
#include "gui/controls/QMComboBoxLR_Large.h"
#include "gui/controls/QMLabeledSlider.h"
#include "gui/controls/QMRoundSVGButton.h"
#include "gui/controls/QMRoundSVGComboBox.h"
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "synth/ZeziOscillatorBank.h"

namespace
{
using namespace MainPanelLayout;

juce::Rectangle<int> toRect(const Box& b)
{
    return {b.x, b.y, b.width, b.height};
}

// Knobs and bars: 0..1, continuous, no text box, the active colours until the first tick.
void setCommonSliderSettings(QMLabeledSlider& s)
{
    // An interval of 0 makes the range continuous, with no snapping. placeUnisonBar() calls this a
    // second time for the bars, so it has to stay safe to repeat on a slider that is already set
    // up.
    s.setRange(0.0, 1.0, 0.0);
    s.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    s.setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(ZeziAudioProcessorEditor::activeFill));
    s.setColour(juce::Slider::rotarySliderOutlineColourId,
                juce::Colour(ZeziAudioProcessorEditor::knobOutline));
}

// The listener added here has to be taken off again before the editor goes; the destructor does so
// through the comboBoxes list.
void setSelectorSettings(juce::ComboBox& box, juce::ComboBox::Listener* listener)
{
    box.setEditableText(false);
    box.setJustificationType(juce::Justification::centredLeft);
    box.setTextWhenNothingSelected({});
    box.setTextWhenNoChoicesAvailable("(no choices)");
    box.addListener(listener);
}

// Inside this template Box is the widget class to create and hides the layout table's Box. The
// class must derive from juce::ComboBox and be constructible from a name. The selector is
// configured before it is returned as a plain Component.
template <typename Box>
std::unique_ptr<juce::Component> makeSelector(const char* name, juce::ComboBox::Listener* l)
{
    auto box = std::make_unique<Box>(name);
    setSelectorSettings(*box, l);
    return box;
}

// Component has no setTooltip() of its own, so the cast looks for the tooltip interface beside it.
// A component without that interface is left as it is, without an error.
void setTooltipOn(juce::Component& c, const juce::String& text)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(&c))
        client->setTooltip(text);
}

const juce::Colour transparent{0x00000000};
} // namespace

// The order matters throughout. The table's controls come first, because the browser, the button
// look, the panic button and the filter display all use them. The unison bars must also exist
// before initialise(), so that the attach hooks can find them by parameter. Pins, arrows, labels
// and lock indicators are placed afterwards, relative to the bounds the controls already have.
ZeziAudioProcessorEditor::ZeziAudioProcessorEditor(QMPluginProcessor& p)
    : QMPluginEditor(p), treeReportFile(ComponentTreeReport::requestedFile())
{
    for (auto& bank : banks)
        bank = std::make_unique<ZeziOscillatorBank>();

    buildElements();

    // Without a preset manager there is no browser: getBrowser() then returns null, and
    // setPresetBrowserShown() and Escape handle that case. The browser takes *presetBar, so
    // buildElements() must have run. It is added with addChildComponent(), which leaves it hidden
    // until it is asked for.
    if (p.presetManager != nullptr)
    {
        auto browser = std::make_unique<QMPresetBrowser>(p, *presetBar, *p.presetManager);
        browser->setBounds(browserX, browserY, browserWidth, browserHeight);
        addChildComponent(*browser);
        presetBrowser = std::move(browser);
    }

    // One look is shared by the five text toggles. The components do not own it, so the destructor
    // detaches it from each of them before destroying it.
    effectButtonLook = std::make_unique<QMEffectButtonLookAndFeel>();
    effectButtonLook->colourScheme = &colourScheme;
    for (auto e : {driveOn, invert, osc1Drift, osc2Drift, softClip})
        elements[e]->setLookAndFeel(effectButtonLook.get());

    // Panic always shows its on state.
    auto* panicControl = getPanicButton();
    // Set without notification, so lighting the button does not count as a press. With toggling on
    // click switched off, a click still reaches buttonClicked() but leaves the lit state alone.
    panicControl->setToggleState(true, juce::dontSendNotification);
    panicControl->setClickingTogglesState(false);

    if (auto* synth = dynamic_cast<ZeziAudioProcessor*>(&processor))
    {
        // The filter display is the same class as the output scope; this switches it to showing
        // the synth's response curve. With any other kind of processor it stays in its default
        // mode.
        auto* response = getFilterDisplay();
        response->buffer = synth->responseCurve;
        response->responseMode = true;
    }

    createExtraSliders();

    // Just the first effect row is shown, and a processor without rows gives null. Adding it as a
    // child does not transfer ownership: it remains the processor's.
    if (auto* effects = processor.getEffectRows().empty() ? nullptr : processor.getEffectRows().front())
        addAndMakeVisible(*effects);

    initialise();
    // Forced, because the skin wanted may equal the initial value of darkSkin, and an unforced
    // call applies a skin only when it differs.
    updateColourScheme(true);

    // Sections receive the address of the editor's colour scheme, so later changes to it reach
    // them without handing it over again. The titles come from the table rows of the section
    // panels.
    for (int s = 0; s < numSections; ++s)
    {
        auto* section = getSection(static_cast<Section>(s));
        section->colourScheme = &colourScheme;
        section->showTitleRule = true;
        section->titleLabel->setText(row(sectionPanels[(size_t)s]).name, juce::dontSendNotification);
    }

    for (auto& r : rows)
    {
        if (r.kind == Kind::roundButton)
        {
            // The static casts here rely on makeElement() creating exactly these classes for these
            // kinds. Changing a class there means changing it here too.
            auto* b = static_cast<QMRoundSVGButton*>(elements[r.element]);
            b->setIcon();
            b->iconText = r.element == panicButton                               ? "!"
                          : (r.element == osc1Stereo || r.element == osc2Stereo) ? "S"
                                                                                 : "";
        }
        else if (r.kind == Kind::quantizeSelector)
        {
            auto* q = static_cast<QMRoundSVGComboBox*>(elements[r.element]);
            q->setIcon();
            q->iconText = "Q";
        }
    }

    // A knob may have no companion pin, hence the test before the marker is hidden.
    for (auto e : {outGain, duzorMix})
        if (auto* pin = getKnob(e)->getCompanion())
            pin->setHideMarker(true);

    placePins();
    placeModeArrows();
    panicControl->addListener(this);

    // Binding gives some controls texts of their own: the table's help wins.
    for (auto e : {osc1Drift, osc2Drift, quantOsc1, quantSub1, quantOsc2, quantSub2, osc1Enable, osc2Enable,
                   filterEnable, driveOn})
        setTooltipOn(*elements[e], row(e).tooltip);

    // defaultWidth equals the design width, so extraWidth() is 0 and the labels and lock
    // indicators are placed against the table's own positions. resized() does not move them later.
    // It is called once more at the end, after setupLayout(), to lay out the finished panel.
    setSize(defaultWidth, defaultHeight);
    placeUnisonLabels();
    moveLockIndicators();
    setupLayout();
    resized();
    // Brought forward last, so that the modulation row lies above the children added before it.
    // The false argument leaves the keyboard focus where it is.
    if (auto* rowManager = processor.modulationManager.get())
        rowManager->toFront(false);
}

ZeziAudioProcessorEditor::~ZeziAudioProcessorEditor()
{
    // The timer stops first, so no tick can run on a half-dismantled panel.
    stopTimer();
    // The buttons must let go of the look while both still exist; JUCE expects a LookAndFeel to
    // have no users left when it is destroyed.
    for (auto e : {driveOn, invert, osc1Drift, osc2Drift, softClip})
        if (elements[e] != nullptr)
            elements[e]->setLookAndFeel(nullptr);
    if (auto* panicControl = getPanicButton())
        panicControl->removeListener(this);
    // These pointers lead to controls held in owned, so the listeners have to come off before the
    // controls are reset below.
    for (auto* c : comboBoxes)
        c->removeListener(this);
    // The processor owns the effect row and outlives its editors.
    if (auto* effects = shownEffectRow())
        removeChildComponent(effects);
    // From here on the raw pointers in elements no longer lead to live components, so every
    // look-up through them must come before this loop.
    for (auto& c : owned)
        c.reset();
    for (auto& c : captionLabels)
        c.reset();
    presetBar.reset();
    logo.reset();
    lightLogo.reset();
    darkLogo.reset();
    for (auto& l : unisonLabels)
        l.reset();
    for (auto& b : unisonBars)
        b.reset();
    for (auto& b : banks)
        b.reset();
    effectButtonLook.reset();
}

// --- construction ---------------------------------------------------------------------------------------

void ZeziAudioProcessorEditor::buildElements()
{
    // Children are added in table order, and JUCE draws later siblings over earlier ones, so the
    // table's order is also the stacking order: a panel must stand before the controls that lie on
    // it.
    for (const auto& r : rows)
    {
        // row() looks an entry up by its element, so the table must be in the same order as the
        // enum. This catches a row inserted in the wrong place in debug builds.
        jassert(row(r.element).element == r.element);
        // owned holds the lifetime; elements keeps a plain pointer for the look-ups, which cast it
        // to the type they need.
        owned[r.element] = makeElement(r);
        auto& c = *owned[r.element];
        elements[r.element] = &c;
        c.setName(r.name);
        c.setBounds(toRect(r.bounds));
        if (r.tooltip != nullptr)
            setTooltipOn(c, r.tooltip);
        addAndMakeVisible(c);
        if (r.kind == Kind::knob)
            addCaption(r);
    }
    presetBar = std::make_unique<QMPresetMenu>(processor, *this);
    addAndMakeVisible(*presetBar);
    logo = std::make_unique<QMLogo>();
    addAndMakeVisible(*logo);
}

// Creates the widget for a row's kind, not yet placed or added; buildElements() gives it its name,
// bounds and tooltip. Selectors get this editor as their listener at once, while parameters are
// bound later by the attach hooks.
std::unique_ptr<juce::Component> ZeziAudioProcessorEditor::makeElement(const Row& r)
{
    switch (r.kind)
    {
    case Kind::section:
        return std::make_unique<QMRoundedComponent>();
    case Kind::roundButton:
    {
        // The stereo buttons read "Stereo" and the others "Enabled", except panic, which gets no
        // button text here. The sign drawn on the button is separate: the constructor sets it as
        // iconText.
        auto b = std::make_unique<QMRoundSVGButton>(r.name);
        if (r.element == osc1Stereo || r.element == osc2Stereo)
            b->setButtonText("Stereo");
        else if (r.element != panicButton)
            b->setButtonText("Enabled");
        return b;
    }
    case Kind::modeSelector:
        return makeSelector<QMComboBoxLR_Large>(r.name, this);
    case Kind::voiceSelector:
        return makeSelector<QMComboBox>(r.name, this);
    case Kind::quantizeSelector:
        return makeSelector<QMRoundSVGComboBox>(r.name, this);
    case Kind::textToggle:
    {
        auto b = std::make_unique<QMButton>(r.name);
        // A new text toggle needs an entry here as well as a table row, or it gets no text from
        // this function.
        static constexpr std::pair<Element, const char*> texts[] = {{osc1Drift, "DRIFT"},
                                                                    {osc2Drift, "DRIFT"},
                                                                    {driveOn, "DRIVE"},
                                                                    {invert, "INVERT"},
                                                                    {softClip, "CLIP"}};
        for (const auto& [e, text] : texts)
            if (e == r.element)
                b->setButtonText(text);
        return b;
    }
    case Kind::knob:
    {
        auto s = std::make_unique<QMLabeledSlider>(r.name);
        setCommonSliderSettings(*s);
        s->setSliderStyle(juce::Slider::RotaryVerticalDrag);
        return s;
    }
    case Kind::display:
        // The cast gives the display a null processor when the processor is not a
        // ZeziAudioProcessor.
        return std::make_unique<WaveformVisualizer>(&colourScheme,
                                                    dynamic_cast<ZeziAudioProcessor*>(&processor), this);
    }
    // Reached when no case matched, so the caller still gets a component it can dereference.
    return std::make_unique<juce::Component>();
}

// A knob without a caption text gets no label, and its entry in captions stays null; resized()
// tests for that.
void ZeziAudioProcessorEditor::addCaption(const Row& r)
{
    if (r.caption == nullptr)
        return;
    auto label = std::make_unique<juce::Label>(juce::String(r.name) + " caption", r.caption);
    label->setFont(juce::Font(knobCaptionFontHeight, juce::Font::bold));
    label->setJustificationType(juce::Justification::centred);
    label->setEditable(false, false, false);
    label->setBounds(toRect(r.captionBounds));
    if (r.tooltip != nullptr)
        label->setTooltip(r.tooltip);
    addAndMakeVisible(*label);
    // The two raw pointers are taken before the move and stay valid, because moving a unique_ptr
    // does not move the label itself. captionLabels is the owner.
    plainLabels.push_back(label.get());
    captions[r.element] = label.get();
    captionLabels[r.element] = std::move(label);
}

// Creates the bars without adding them to the panel, so that binding can find them;
// placeUnisonBar() adds and positions them. The qualified MainPanelLayout::unisonBars is the
// table, the bare name the member holding the sliders. Both use the same index, so they must keep
// the same length and order.
void ZeziAudioProcessorEditor::createExtraSliders()
{
    for (size_t i = 0; i < unisonBars.size(); ++i)
    {
        auto bar = std::make_unique<QMLabeledSlider>(MainPanelLayout::unisonBars[i].name);
        setCommonSliderSettings(*bar);
        bar->setSliderStyle(juce::Slider::LinearBarVertical);
        bar->setTextBoxIsEditable(false);
        bar->editOnDoubleClick = false;
        // The text box's parts are made fully transparent, so nothing of it shows over the narrow
        // bar.
        for (auto id : {juce::Slider::textBoxTextColourId, juce::Slider::textBoxBackgroundColourId,
                        juce::Slider::textBoxHighlightColourId, juce::Slider::textBoxOutlineColourId})
            bar->setColour(id, transparent);
        // The bar shows no number.
        bar->label.setVisible(false);
        unisonBars[i] = std::move(bar);
    }
}

// Searches the table first and the unison bars second, and returns the first match, so a parameter
// listed twice would reach its first control alone. The result is null when no control carries the
// parameter. The attach hooks cast it to the type they bind, which also gives null for a control
// of another type.
juce::Component* ZeziAudioProcessorEditor::findBoundElement(int parameter) const
{
    for (const auto& r : rows)
        if (r.parameter == parameter)
            return elements[r.element];
    for (size_t i = 0; i < unisonBars.size(); ++i)
        if (MainPanelLayout::unisonBars[i].parameter == parameter)
            return unisonBars[i].get();
    return nullptr;
}

// Sliders are bound in the order of sliderBindingOrder, not in table order. getBindingOrder()
// reads the result back.
void ZeziAudioProcessorEditor::attachSliders()
{
    for (int index : sliderBindingOrder)
        attachSlider(dynamic_cast<QMSlider*>(findBoundElement(index)), index);
}

void ZeziAudioProcessorEditor::attachComboBoxes()
{
    for (int index : comboBindingOrder)
        attachComboBox(dynamic_cast<QMComboBox*>(findBoundElement(index)), index);
    // The mode menus are filled once the selectors have been through binding.
    fillModeMenus();
}

void ZeziAudioProcessorEditor::attachButtons()
{
    for (int index : buttonBindingOrder)
        attachButton(dynamic_cast<QMButton*>(findBoundElement(index)), index);
}

// Reads the lists of bound controls rather than the three order tables, so it reports what was
// really attached: sliders first, then combo boxes, then buttons.
std::vector<int> ZeziAudioProcessorEditor::getBindingOrder() const
{
    std::vector<int> order;
    for (auto* s : sliders)
        order.push_back(s->parameterIndex);
    for (auto* c : comboBoxes)
        order.push_back(c->parameterIndex);
    for (auto* b : buttons)
        order.push_back(b->parameterIndex);
    return order;
}

// Moves the knob's pin into the section panel and centres it under the knob. Knob and panel are
// both placed in the editor's coordinates, while the pin needs the panel's, hence the subtraction.
// For example, a knob at x 100 and 50 wide, a panel at x 40 and a pin 12 wide give 60 + 25 - 6 =
// 79. Fractions are cut off.
void ZeziAudioProcessorEditor::placeKnobPin(QMLabeledSlider& knob, juce::Component& panel)
{
    knob.setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(activeFill));
    knob.setColour(juce::Slider::rotarySliderOutlineColourId, juce::Colour(knobOutline));
    auto* pin = knob.getCompanion();
    if (pin == nullptr)
        return;
    const int left =
        static_cast<int>((knob.getX() - panel.getX()) + knob.getWidth() * 0.5 - pin->getWidth() * 0.5);
    // The pin keeps the visibility it had: a hidden pin must not appear merely because it changed
    // parent.
    const bool visible = pin->isVisible();
    panel.addChildComponent(pin);
    pin->setVisible(visible);
    // Measured from the panel's bottom and not from the knob, so the pins of a section line up in
    // one row whatever the height of their knobs.
    pin->setTopLeftPosition(left, panel.getHeight() - pinFromPanelBottom);
    pin->setColour(juce::Colour(pinOutline));
}

// Puts a bar at the right edge of its knob, a little shorter than the knob, and its pin in the
// panel of the knob's section. The knob must already have its bounds.
void ZeziAudioProcessorEditor::placeUnisonBar(int i)
{
    const auto& layout = MainPanelLayout::unisonBars[(size_t)i];
    auto& bar = *unisonBars[(size_t)i];
    const auto& knob = *elements[layout.knob];
    auto& panel = *getSection(row(layout.knob).section);
    addAndMakeVisible(bar);
    bar.setBounds(knob.getRight() + barFromKnobRight, knob.getY() + barBelowKnobTop, barWidth,
                  knob.getHeight() - barShorterThanKnob);
    // Applied again because the bar has been through binding since createExtraSliders(): range,
    // text box and colours return to the common ones.
    setCommonSliderSettings(bar);
    placeKnobPin(bar, panel);
    // The pin is shifted before the bar. placeKnobPin() worked from the unshifted bar, so both end
    // up moved by the same barPinShift and stay aligned. Moving the bar before placing the pin
    // would shift the pin twice.
    if (auto* pin = bar.getCompanion())
        pin->setTopLeftPosition(pin->getX() + barPinShift, pin->getY());
    bar.setTopLeftPosition(bar.getX() + barPinShift, bar.getY());
    bar.setTooltip(unisonDepthHelp);
}

void ZeziAudioProcessorEditor::placePins()
{
    auto placeGroup = [this](const auto& knobs, Section s)
    {
        for (auto e : knobs)
            placeKnobPin(*getKnob(e), *getSection(s));
    };
    // Each oscillator has six bars: 0 to 5 belong to the first and 6 to 11 to the second, which
    // together fill the array of twelve.
    auto placeBars = [this](int first)
    {
        for (int i = first; i < first + 6; ++i)
            placeUnisonBar(i);
    };
    placeGroup(osc1Knobs, osc1Section);
    placeBars(0);
    placeGroup(osc2Knobs, osc2Section);
    placeBars(6);
    placeGroup(mixerKnobs, mixSection);
    placeGroup(filterKnobs, filterSection);
    placeGroup(outputKnobs, outputSection);
}

// The arrow buttons belong to the selector but become children of the editor, because they sit to
// the left of the selector, outside its bounds. Their positions are therefore in the editor's
// coordinates.
void ZeziAudioProcessorEditor::placeModeArrows()
{
    for (auto e : modeSelectorOrder)
    {
        auto* box = getModeSelector(e);
        box->setArrowColour(juce::Colour(activeFill));
        const int x = box->getX() - arrowLeftOfSelector, y = box->getY() + arrowBelowSelector;
        addAndMakeVisible(*box->leftImageButton);
        addAndMakeVisible(*box->rightImageButton);
        box->leftImageButton->setTopLeftPosition(x, y);
        box->rightImageButton->setTopLeftPosition(x + arrowSpacing, y);
    }
}

void ZeziAudioProcessorEditor::placeUnisonLabels()
{
    const Element selectors[] = {osc1Voices, osc2Voices};
    for (size_t i = 0; i < 2; ++i)
    {
        auto& box = *elements[selectors[i]];
        // "Unison:" is the component's name; the text shown is the caption in the selector's table
        // row.
        auto label = std::make_unique<juce::Label>("Unison:", row(selectors[i]).caption);
        label->setEditable(false, false, false);
        label->setFont(juce::Font(unisonLabelFontHeight, juce::Font::bold));
        label->setBounds(box.getX() - unisonLabelLeftOfSelector, box.getY(), unisonLabelWidth,
                         unisonLabelHeight);
        addAndMakeVisible(*label);
        plainLabels.push_back(label.get());
        label->setColour(juce::Label::textColourId, colourScheme.text);
        // The size is left on the selector as a named property, with the same value as the label's
        // font height. JUCE keys colours by number, so a slider colour id can be set on a combo
        // box as well.
        box.getProperties().set("fontSize", unisonLabelFontHeight);
        box.setColour(juce::Slider::rotarySliderOutlineColourId, transparent);
        unisonLabels[i] = std::move(label);
    }
}

// Takes lock indicators out of their controls and makes them children of the editor, so they can
// lie outside the control's bounds. The first offset counts to the left and the second downwards
// from the control's top left corner. Controls without an indicator are skipped, and a hidden
// indicator stays hidden.
void ZeziAudioProcessorEditor::moveLockIndicators()
{
    auto move = [this](Element e, int left, int below)
    {
        auto* control = dynamic_cast<QMParamControl*>(elements[e]);
        if (control == nullptr || control->lockIndicator == nullptr)
            return;
        auto& indicator = *control->lockIndicator;
        const bool visible = indicator.isVisible();
        addChildComponent(indicator);
        indicator.setVisible(visible);
        indicator.setTopLeftPosition(elements[e]->getX() - left, elements[e]->getY() + below);
    };
    for (auto e : modeSelectorOrder)
        move(e, modeLockLeft, modeLockBelow);
    for (auto e : movedLockOrder)
        move(e, otherLockLeft, otherLockBelow);
}

// --- look-ups -------------------------------------------------------------------------------------------

QMLabeledSlider* ZeziAudioProcessorEditor::getKnob(Element e) const
{
    // Gives null when the element is not a labelled slider, so callers must pass a knob or test
    // the result. The look-ups below work the same way.
    return dynamic_cast<QMLabeledSlider*>(elements[e]);
}

QMComboBoxLR_Large* ZeziAudioProcessorEditor::getModeSelector(Element e) const
{
    return dynamic_cast<QMComboBoxLR_Large*>(elements[e]);
}

QMRoundedComponent* ZeziAudioProcessorEditor::getSection(Section s) const
{
    return dynamic_cast<QMRoundedComponent*>(elements[sectionPanels[(size_t)s]]);
}

WaveformVisualizer* ZeziAudioProcessorEditor::getScope() const
{
    return dynamic_cast<WaveformVisualizer*>(elements[outputScope]);
}

WaveformVisualizer* ZeziAudioProcessorEditor::getFilterDisplay() const
{
    return dynamic_cast<WaveformVisualizer*>(elements[filterResponse]);
}

QMRoundSVGButton* ZeziAudioProcessorEditor::getPanicButton() const
{
    return dynamic_cast<QMRoundSVGButton*>(elements[panicButton]);
}

// The row belongs to the processor, so its existence does not mean that it is shown here. The
// parent test keeps this editor from laying out or removing a row that sits in another component.
EffectRow* ZeziAudioProcessorEditor::shownEffectRow() const
{
    const auto rowList = processor.getEffectRows();
    auto* effects = rowList.empty() ? nullptr : rowList.front();
    return effects != nullptr && effects->getParentComponent() == this ? effects : nullptr;
}

QMPresetBrowser* ZeziAudioProcessorEditor::getBrowser() const noexcept
{
    // Null when the processor had no preset manager at construction.
    return dynamic_cast<QMPresetBrowser*>(presetBrowser.get());
}

bool ZeziAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    // Escape closes the About window or the browser, wherever in the editor the focus is: a host that
    // hands the focus given to its own window on to the editor's may do so after the About window took it.
    if (key != juce::KeyPress::escapeKey)
        return false;
    // The credits come first: with both open, one Escape closes the credits and the next one the
    // browser. Returning false when neither is open lets the key travel on to other handlers.
    if (logo != nullptr && logo->getCreditsWindow().isShowing())
    {
        logo->hideCredits();
        return true;
    }
    auto* browser = getBrowser();
    if (browser == nullptr || !browser->isVisible())
        return false;
    setPresetBrowserShown(false);
    return true;
}

// The one place that shows or hides the browser, so that tooltips, toggle and visibility change
// together. Without a browser it returns before touching any of them.
void ZeziAudioProcessorEditor::setPresetBrowserShown(bool shown)
{
    auto* browser = getBrowser();
    if (browser == nullptr)
        return;
    tooltipWindow->suppressed = shown;
    // The switch follows however the browser was closed (Escape included).
    if (auto* rowManager = processor.modulationManager.get())
        rowManager->getGlobalSettings().presetsButton.setToggleState(shown, juce::dontSendNotification);
    browser->setVisible(shown);
    if (shown)
        browser->toFront(false);
}

// --- layout ---------------------------------------------------------------------------------------------

int ZeziAudioProcessorEditor::extraWidth() const
{
    // The extra width is capped above but not below: 40 pixels narrower than the design gives -40,
    // and following controls then move left. Beyond maxExtraWidth they stop moving.
    return juce::jmin(getWidth() - designWidth, maxExtraWidth);
}

// Starts from the table's bounds rather than the current ones, so repeated resizing does not add
// up. The width is kept from going negative, which a very narrow editor would otherwise cause.
juce::Rectangle<int> ZeziAudioProcessorEditor::boundsAtWidth(const Row& r) const
{
    const auto b = toRect(r.bounds);
    switch (r.follow)
    {
    case Follow::move:
        return b.translated(extraWidth(), 0);
    case Follow::widen:
        return b.withWidth(juce::jmax(0, b.getWidth() + extraWidth()));
    case Follow::none:
        break;
    }
    return b;
}

void ZeziAudioProcessorEditor::resized()
{
    // The hold needs a name: it then lasts until the function returns, while an unnamed temporary
    // would end on this line.
    const QMPluginProcessor::StatePulseHold layingOut(processor);
    const int width = getWidth();
    // At a width of 1000 the bar is 1000 - 364 = 636 wide and ends at 788, and the logo starts at
    // 805. Both follow the right edge, so the gap of 17 stays until the bar's width reaches 0.
    // Unlike the table's controls, they are not bound by maxExtraWidth.
    if (presetBar != nullptr)
        presetBar->setBounds(presetBarX, presetBarY, juce::jmax(0, width - presetBarWidthLess),
                             presetBarHeight);
    if (logo != nullptr)
        logo->setBounds(width - logoFromRight, logoY, logoWidth, logoHeight);
    for (const auto& r : rows)
    {
        // Controls that do not follow the width keep the bounds buildElements() gave them.
        if (r.follow == Follow::none || elements[r.element] == nullptr)
            continue;
        elements[r.element]->setBounds(boundsAtWidth(r));
        // The display's images have to be made anew for the changed bounds.
        if (r.kind == Kind::display)
            static_cast<WaveformVisualizer*>(elements[r.element])->needsNewImages = true;
        // A caption is moved by the extra width and keeps its own width, whichever way its control
        // follows.
        if (auto* caption = captions[r.element])
            caption->setBounds(toRect(r.captionBounds).translated(extraWidth(), 0));
    }
    // The modulation row covers the whole editor, but is touched only while it is a child of this
    // one.
    if (auto* rowManager = processor.modulationManager.get();
        rowManager != nullptr && rowManager->getParentComponent() == this)
        rowManager->setBounds(getLocalBounds());
    // Hung from the bottom of the Osc 2 panel as the table gives it, so its height on the panel is
    // fixed, while its width is the editor's full width without the cap.
    if (auto* effects = shownEffectRow())
    {
        effects->setBounds(0,
                           row(osc2Panel).bounds.y + row(osc2Panel).bounds.height - effectRowAboveOsc2Bottom,
                           width, effectRowHeight);
        // Skipped while the editor is not on screen; layOutRowIfShowing() makes up for it when the
        // editor appears.
        if (isShowing())
            effects->updateLayout();
    }
    layoutToolbar();
}

// isShowing() depends on the parents as well as on the editor's own flag, so this and
// parentHierarchyChanged() are both needed to notice the editor coming on screen.
void ZeziAudioProcessorEditor::visibilityChanged()
{
    layOutRowIfShowing();
}

void ZeziAudioProcessorEditor::parentHierarchyChanged()
{
    layOutRowIfShowing();
}

// Does nothing to either row until the editor is really on screen, so it may be called for any
// change of visibility or parent, including the editor being hidden or taken out of its window.
void ZeziAudioProcessorEditor::layOutRowIfShowing()
{
    const QMPluginProcessor::StatePulseHold layingOut(processor);
    auto* rowManager = processor.modulationManager.get();
    if (rowManager != nullptr && rowManager->getParentComponent() == this && isShowing())
        rowManager->updateLayout(false);
    if (auto* effects = shownEffectRow(); effects != nullptr && isShowing())
        effects->updateLayout();
}
