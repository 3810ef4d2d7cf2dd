// A message box as the preset dialogs open it: its icon shares no pixel with its title or its message and
// stays above its buttons, whatever the icon and however much text the box holds.
#include "gui/QMAlertWindow.h"
#include "support/Gallery.h"
#include "support/TextProbe.h"

#include <gtest/gtest.h>

namespace
{
// Notes the bounds of every shape filled beside the text. The box is drawn at scale 1 from the origin,
// so a path's own transform puts it in the box's coordinates.
class InkRecorder : public probes::TextRecordingContext
{
public:
    using probes::TextRecordingContext::TextRecordingContext;

    void fillPath(const juce::Path& p, const juce::AffineTransform& t) override
    {
        shapes.push_back(p.getBoundsTransformed(t));
        probes::TextRecordingContext::fillPath(p, t);
    }

    std::vector<juce::Rectangle<float>> shapes;
};

struct Box
{
    const char* name;
    juce::MessageBoxIconType icon;
    const char* title;
    const char* message;
};

const Box boxes[] = {
    {"question", juce::MessageBoxIconType::QuestionIcon, "Replace Preset?",
     "A preset named \"Warm Pad\" already exists. Replace it?"},
    {"warning", juce::MessageBoxIconType::WarningIcon, "Could not save the preset",
     "The folder could not be written to."},
    {"warning, title only", juce::MessageBoxIconType::WarningIcon, "Error", ""},
    {"information, long message", juce::MessageBoxIconType::InfoIcon, "Bank",
     "The bank holds presets whose files could not be read, and they were left out of the list. Check "
     "that the folder is readable and that its files were written by this plug-in."},
};
} // namespace

TEST(QMAlertWindow, TheIconStandsClearOfTheTitleAndTheMessage)
{
    for (const auto& box : boxes)
    {
        SCOPED_TRACE(box.name);
        // Laid out as the toolkit's box lays out its text beside an icon: title, blank line, message, in a
        // box wide enough for the icon's column and the text, with a button row below.
        juce::LookAndFeel_V4 fonts;
        juce::AttributedString text;
        text.append(box.title, fonts.getAlertWindowTitleFont());
        if (juce::String(box.message).isNotEmpty())
            text.append(juce::String("\n\n") + box.message, fonts.getAlertWindowMessageFont());
        text.setJustification(juce::Justification::topLeft);
        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths(text, 300.0f);
        const int width = juce::jmax(350, (int)layout.getWidth() + 80 + 40);
        const int height = 16 + 24 + (int)layout.getHeight() + 20 + 28;
        const juce::Rectangle<int> textArea(10, 10, width - 20, height - 10);

        juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        InkRecorder context(image, 1.0f);
        {
            juce::Graphics g(context);
            QMAlertWindow::drawBox(g, {width, height}, box.icon, textArea, layout, juce::Colours::darkgrey,
                                   juce::Colours::grey, juce::Colours::white);
        }
        writeGalleryImage(juce::String("alert_") + juce::String(box.name).replace(" ", "_").replace(",", ""),
                          image);

        // The box's own background and outline span it; the icon is the one smaller shape.
        std::vector<juce::Rectangle<float>> icon;
        for (const auto& s : context.shapes)
            if (s.getWidth() < width * 0.5f)
                icon.push_back(s);
        ASSERT_FALSE(icon.empty());
        ASSERT_FALSE(context.glyphAreas.empty());
        // The buttons sit in the lowest 28 pixels above the box's last twentieth.
        const float buttonsTop = height * 0.95f - 28.0f;
        for (const auto& shape : icon)
        {
            EXPECT_TRUE(textArea.toFloat().contains(shape)) << shape.toString();
            EXPECT_LT(shape.getBottom(), buttonsTop) << shape.toString();
            for (const auto& glyph : context.glyphAreas)
                EXPECT_FALSE(shape.intersects(glyph))
                    << "icon " << shape.toString() << " under text at " << glyph.toString();
        }
    }
}
