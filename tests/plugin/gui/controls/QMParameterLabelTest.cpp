/*
 * Types text into parameter labels and checks what reaches the parameter. Closing the editor with
 * its text kept hands the text to the label, which stores a readable value or leaves the parameter
 * alone, then shows the parameter's own text again. A label inside a bound slider reads legato as
 * percent, while a label on its own uses the parameter's scaled reading. Refreshes run in the
 * other direction, from parameter to label, and must not disturb an open editor.
 */
#include "plugin/gui/controls/ControlBindingHarness.h"

#include "gui/controls/QMParameterLabel.h"
#include "modulation/PinComponent.h"

#include <gtest/gtest.h>

using namespace controls_test;

namespace
{
// Types into a label's editor and presses return, as JUCE delivers it.
void type(juce::Label& label, const juce::String& text)
{
    // hideEditor(false) keeps the typed text and so triggers the edit; true would discard it.
    label.showEditor();
    // A failed ASSERT returns from this helper only, so the calling test carries on with its own
    // checks.
    ASSERT_NE(label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText(text, false);
    label.hideEditor(false);
}
} // namespace

TEST(QMParameterLabel, TypedTextSetsTheValueOrNothing)
{
    // Legato reads 0..100 %; its stored value is 0.4 before each typing.
    struct Case
    {
        const char* text;
        float expected; // < 0: unchanged
    };
    // Finite numbers out of range are clamped: 150 % and 1e30 both end at 1.0, and -20 at 0.0.
    // 1e999 overflows to infinity, so it is refused like "inf" and the old value stays.
    for (const auto c : {Case{"25", 0.25f}, Case{"  75", 0.75f}, Case{"150", 1.0f}, Case{"1e30", 1.0f},
                         Case{"-20", 0.0f}, Case{"", -1.0f}, Case{"words", -1.0f}, Case{"nan", -1.0f},
                         Case{"inf", -1.0f}, Case{"-inf", -1.0f}, Case{"1e999", -1.0f}, Case{".", -1.0f}})
    {
        auto processor = makeProcessor();
        auto& p = parameterAt(*processor, ZeziParameterIndex::legato);
        EditorHarness editor;
        QMLabeledSlider slider("Legato");
        editor.bindSlider(slider, p);
        slider.setBounds(0, 0, 80, 80);
        p.setValue(0.4f);
        editor.refreshAll();
        // Read back from the parameter, so the unchanged cases compare with the value it really
        // held.
        const auto before = p.getValue();

        type(slider.label, c.text);
        const float want = c.expected < 0.0f ? before : c.expected;
        EXPECT_NEAR(p.getValue(), want, 1e-5) << '"' << c.text << '"';
        EXPECT_TRUE(std::isfinite(p.getValue()));
        // Refused text doesn't stay on show: after "words" the label again reads as the
        // parameter's current value.
        EXPECT_EQ(slider.label.getText(), p.getCurrentValueText(QMParameterLabel::valueTextLength)) << c.text;
        // The slider follows at the next refresh.
        editor.refreshAll();
        EXPECT_NEAR(slider.getValue(), p.getValue(), 1e-5);
    }
}

TEST(QMParameterLabel, GarbageDoesNotStoreTheModulatedValue)
{
    auto processor = makeProcessor();
    auto& p = parameterAt(*processor, ZeziParameterIndex::legato);
    // The pin makes the modulated reading differ from the stored 0.2, so storing the wrong one
    // would show up.
    PinComponent pin(*processor->modulationManager, false, false);
    p.setModulationPin(&pin);
    p.setValue(0.2f);
    pin.setValue(0.5f);
    QMParameterLabel label("l");
    label.setParameter(&p);
    label.setBounds(0, 0, 60, 20);
    // The label alone reads texts the parameter's own way (scaled 0..1 here); texts it cannot read give back
    // the modulated reading, which must not be stored.
    for (const char* unreadable : {"words", "30", "-1", "nan"})
    {
        type(label, unreadable);
        EXPECT_FLOAT_EQ(p.getValue(), 0.2f) << unreadable;
    }
    const float readable = p.getValueForText("0.5");
    // If "0.5" happened to read the same as the modulated value, it would look like unreadable
    // text, and the check below would prove nothing.
    ASSERT_NE(readable, p.getModulatedNormalisedValue(false));
    type(label, "0.5");
    EXPECT_FLOAT_EQ(p.getValue(), readable);
    // The pin is destroyed before the processor, being declared after it, so the parameter has to
    // drop its pointer first.
    p.setModulationPin(nullptr);
}

TEST(QMParameterLabel, RefreshLeavesAnOpenEditorAlone)
{
    auto processor = makeProcessor();
    auto& p = parameterAt(*processor, ZeziParameterIndex::legato);
    QMParameterLabel label("l");
    label.setParameter(&p);
    label.setBounds(10, 20, 80, 40);
    p.setValue(0.5f);
    label.refreshFromParameter();
    EXPECT_EQ(label.getText(), p.getCurrentValueText(3));

    label.showEditor();
    // The editor shows at three quarters of the height, centred, over the full width.
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(10, 25, 80, 30));
    label.getCurrentTextEditor()->setText("12", false);
    p.setValue(0.9f);
    // With the editor open this leaves both texts alone: the editor keeps "12" and the label
    // behind it still shows the reading for 0.5, not 0.9.
    label.refreshFromParameter();
    EXPECT_EQ(label.getCurrentTextEditor()->getText(), "12");
    EXPECT_NE(label.getText(), p.getCurrentValueText(3));
    // Discarding the edit gives the label its old bounds back but not the new value; the next
    // refresh brings that.
    label.hideEditor(true);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(10, 20, 80, 40));
    label.refreshFromParameter();
    EXPECT_EQ(label.getText(), p.getCurrentValueText(3));

    // Unbound labels do nothing.
    QMParameterLabel unbound;
    unbound.refreshFromParameter();
    unbound.setText("5", juce::dontSendNotification);
    // Called directly, without an editor: with no parameter to ask for a text, the label keeps
    // "5".
    unbound.textWasEdited();
    EXPECT_EQ(unbound.getText(), "5");
}

TEST(QMParameterLabel, LabelledSliderKeepsItsLabelWhileEditing)
{
    auto processor = makeProcessor();
    auto& p = parameterAt(*processor, ZeziParameterIndex::legato);
    EditorHarness editor;
    QMLabeledSlider slider("Legato");
    editor.bindSlider(slider, p);
    slider.setBounds(0, 0, 80, 80);
    EXPECT_EQ(slider.label.getName(), "Legato label");
    slider.label.showEditor();
    slider.label.getCurrentTextEditor()->setText("3", false);
    p.setValue(0.7f);
    editor.refreshAll();
    EXPECT_EQ(slider.label.getCurrentTextEditor()->getText(), "3");
    // Only the label is held back by the open editor; the slider already follows the new value.
    EXPECT_NEAR(slider.getValue(), 0.7, 1e-6);
    slider.label.hideEditor(true);
    editor.refreshAll();
    EXPECT_EQ(slider.label.getText(), p.getCurrentValueText(3));
}

TEST(QMParameterLabel, AShortLabelsEditorGrowsToTheMainPanelsHeightInsideItsParent)
{
    auto processor = makeProcessor();
    auto& p = parameterAt(*processor, ZeziParameterIndex::legato);
    // Editor height is three quarters of the label's, but at least 18, centred on the label and
    // then kept inside the parent. At the bottom, 15 px grows to 18 and y stops at 83 - 18 = 65.
    // In the middle, y is 30 - 3 = 27. At the top, centring would give -4, so y is 0. The 28 px
    // label gives 21, starting at 43.
    struct Case
    {
        const char* where;
        juce::Rectangle<int> label, editor;
    };
    // The parent is 64 x 83, a panel knob's size.
    const Case cases[] = {
        {"at the bottom: grows upward", {2, 68, 58, 15}, {2, 65, 58, 18}},
        {"in the middle: grows both ways", {2, 30, 58, 12}, {2, 27, 58, 18}},
        {"at the top: grows downward", {2, 0, 58, 10}, {2, 0, 58, 18}},
        {"tall enough: three quarters", {2, 40, 58, 28}, {2, 43, 58, 21}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        juce::Component parent;
        parent.setSize(64, 83);
        QMParameterLabel label("l");
        label.setParameter(&p);
        label.setEditable(false, true, false);
        parent.addAndMakeVisible(label);
        label.setBounds(c.label);
        label.refreshFromParameter();
        label.showEditor();
        ASSERT_NE(label.getCurrentTextEditor(), nullptr);
        EXPECT_EQ(label.getBounds(), c.editor);
        // The font must be at least 15 px high, or as high as the editor if that is less; 0.01
        // allows for rounding.
        EXPECT_GE(label.getCurrentTextEditor()->getFont().getHeight(),
                  juce::jmin(15.0f, (float)c.editor.getHeight()) - 0.01f);
        label.hideEditor(true);
        EXPECT_EQ(label.getBounds(), c.label);
    }
}
