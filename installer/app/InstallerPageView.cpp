/*
 * Turns one page's contents into JUCE components and keeps them in step with it. The constructor
 * lays out the logo and content area, then calls refresh, which reads the page's contents, creates
 * the widgets still lacking and updates those that can change. Input goes the other way: widget
 * callbacks call the page's valueChanged or setFieldText, and nothing is stored here as the
 * result. Widgets are matched to contents by position, so an entry must keep its index for as long
 * as the view lives.
 */
#include "InstallerPageView.h"

#include "GKOIPageBase.h"
#include "GKOIPageEula.h"
#include "GKOIPageSelection.h"
#include "GKOIPageVSTPath.h"
#include "InstallerFonts.h"
#include "WizardLayout.h"

namespace
{
// Position and size are rounded separately, not the edges: left 10.4 with width 20.4 gives 10 and
// 20, so the right edge falls at 30 although the exact one is 30.8.
juce::Rectangle<int> toBounds(const PageRect& rect)
{
    return juce::Rectangle<double>(rect.left, rect.top, rect.getWidth(), rect.getHeight()).toNearestInt();
}

juce::Justification toJustification(TextAlign align)
{
    return align == TextAlign::Centred ? juce::Justification::centred : juce::Justification::centredLeft;
}
} // namespace

// The page and fonts are held by reference and must outlive the view. The refresh comes last
// because it adds its widgets to the content area and settles the visibility.
InstallerPageView::InstallerPageView(GKOIPageBase& page, const InstallerFonts& fonts, const juce::Image& logo,
                                     const juce::Image& checkbox)
    : page(page), fonts(fonts), checkbox(checkbox), logoView(logo)
{
    setBounds(0, 0, wizard::kPageWidth, wizard::kPageHeight);
    // An opaque component promises to cover its whole area, which paint keeps by filling
    // everything; without that fill, stale pixels could show.
    setOpaque(true);
    logoView.setBounds(toBounds(wizard::kLogoRect));
    logoView.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(logoView);
    contentArea.setBounds(toBounds(wizard::kContentRect));
    addAndMakeVisible(contentArea);
    setVisible(false);
    refresh();
}

InstallerPageView::~InstallerPageView()
{
    // Widgets leave their labels in the parent until they go: remove them before the parents go.
    rows.clear();
    buttons.clear();
    for (auto& scroll : scrollViews)
        scroll.links.clear();
}

void InstallerPageView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(wizard::kBackgroundColour));
}

void InstallerPageView::ImageView::paint(juce::Graphics& g)
{
    // Images carry twice the pixels they show.
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void InstallerPageView::ColouredArea::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(wizard::kContentColour));
}

// The caller owns the label, while the parent only refers to it. Clicks pass through to whatever
// lies behind, so text never blocks a control.
std::unique_ptr<juce::Label> InstallerPageView::makeLabel(const LabelSpec& spec, juce::Component& parent)
{
    auto label = std::make_unique<juce::Label>();
    label->setBounds(toBounds(spec.rect));
    label->setFont(fonts.getFont(spec.font));
    label->setJustificationType(toJustification(spec.align));
    // A JUCE label has a border by default; removing it lets the text start at the edge of the
    // given rectangle.
    label->setBorderSize({});
    label->setColour(juce::Label::textColourId, juce::Colour(wizard::kTextColour));
    label->setColour(juce::Label::backgroundColourId, juce::Colour(wizard::kClearColour));
    label->setColour(juce::Label::outlineColourId, juce::Colour(wizard::kClearColour));
    label->setInterceptsMouseClicks(false, false);
    label->setText(juce::String::fromUTF8(spec.text.c_str()), juce::dontSendNotification);
    parent.addAndMakeVisible(*label);
    return label;
}

void InstallerPageView::addField(const FieldSpec& spec)
{
    auto field = std::make_unique<juce::TextEditor>();
    const juce::Font font = fonts.getFont(FontRole::Small);
    field->setBounds(toBounds(spec.rect));
    // The font and text colour are set before the text, because a JUCE text editor applies them
    // only to text added afterwards.
    field->setFont(font);
    field->setColour(juce::TextEditor::backgroundColourId, juce::Colour(wizard::kTextColour));
    field->setColour(juce::TextEditor::textColourId, juce::Colour(wizard::kBackgroundColour));
    field->setColour(juce::TextEditor::outlineColourId, juce::Colour(wizard::kClearColour));
    field->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(wizard::kClearColour));
    field->setColour(juce::TextEditor::highlightColourId, juce::Colour(wizard::kHoverColour).withAlpha(0.4f));
    field->setColour(juce::CaretComponent::caretColourId, juce::Colour(wizard::kBackgroundColour));
    // Centres the single line by using half the spare height as the top indent: a field 24 high
    // with a font 14 high gets 5. A font taller than the field gets 0 instead of a negative
    // indent.
    field->setIndents(5,
                      juce::jmax(0, juce::roundToInt((float(field->getHeight()) - font.getHeight()) / 2.0f)));
    field->setText(juce::String::fromUTF8(spec.text.c_str()), false);
    if (auto* folderPage = dynamic_cast<GKOIPageVSTPath*>(&page))
    {
        // The raw pointer stays valid because the callback lives inside the editor it points to,
        // and moving the unique_ptr into the list does not move the editor. Edits are passed on
        // only when the page is the folder page.
        auto* editor = field.get();
        field->onTextChange = [folderPage, editor]
        {
            folderPage->setFieldText(editor->getText().toStdString());
        };
    }
    contentArea.addAndMakeVisible(*field);
    fields.push_back(std::move(field));
}

// Lines and links are children of the container, so their rectangles count from its top left
// corner and move with it when scrolled.
void InstallerPageView::addScrollView(const ScrollSpec& spec)
{
    ScrollViews scroll;
    scroll.view = std::make_unique<CGKWIScrollView>();
    scroll.container = std::make_unique<juce::Component>();
    scroll.view->setBounds(toBounds(spec.rect));
    scroll.container->setSize(juce::roundToInt(spec.containerWidth), juce::roundToInt(spec.containerHeight));
    for (const LabelSpec& line : spec.lines)
        scroll.lines.push_back(makeLabel(line, *scroll.container));
    const juce::Font mono = fonts.getFont(FontRole::Mono);
    for (size_t i = 0; i < spec.links.size(); ++i)
    {
        // All links share one tag, so the captured index is what tells the page which of them was
        // clicked.
        const LinkSpec& link = spec.links[i];
        auto button = std::make_unique<CGKWILinkButton>(
            toBounds(link.rect), GKOIPageEula::kLinkTag, link.link, *scroll.container, mono,
            [this, i](int tag, float value) { page.valueChanged(tag, value, i); });
        const juce::Colour background(wizard::kContentColour);
        button->setColors(background, background, juce::Colour(wizard::kAccentColour),
                          juce::Colour(wizard::kHoverColour), juce::Colour(wizard::kClearColour));
        scroll.links.push_back(std::move(button));
    }
    // The false leaves ownership with the unique_ptr in ScrollViews; otherwise the container would
    // be deleted twice.
    scroll.view->setViewedComponent(scroll.container.get(), false);
    contentArea.addAndMakeVisible(*scroll.view);
    scrollViews.push_back(std::move(scroll));
}

// Widgets are only added here, never removed: with 3 labels made and 5 listed, the first 3 get new
// text and 2 are created. Labels, rows and fields are updated on each call, but buttons and scroll
// views keep what they were created with.
void InstallerPageView::refresh()
{
    const PageContents& contents = page.getContents();
    for (size_t i = 0; i < contents.labels.size(); ++i)
    {
        // Equality is enough, since the loop starts at 0 and adds at most one label per pass, so
        // the index never gets past the size.
        if (i == labels.size())
            labels.push_back(makeLabel(contents.labels[i], contentArea));
        labels[i]->setText(juce::String::fromUTF8(contents.labels[i].text.c_str()),
                           juce::dontSendNotification);
    }
    for (size_t i = buttons.size(); i < contents.buttons.size(); ++i)
    {
        const ButtonSpec& spec = contents.buttons[i];
        buttons.push_back(std::make_unique<CGKWIKickButton>(
            toBounds(spec.rect), spec.tag, juce::String::fromUTF8(spec.caption.c_str()), contentArea,
            fonts.getFont(FontRole::Button),
            [this](int tag, float value) { page.valueChanged(tag, value, 0); }));
    }
    for (size_t i = 0; i < contents.rows.size(); ++i)
    {
        const RowSpec& spec = contents.rows[i];
        if (i == rows.size())
            rows.push_back(std::make_unique<CGKWICheckboxOnOffButton>(
                toBounds(spec.rect), spec.tag, checkbox, juce::String::fromUTF8(spec.caption.c_str()),
                contentArea, fonts.getFont(FontRole::Body), int(GKOIPageSelection::kCaptionOffset),
                [this, i](int tag, float value) { page.valueChanged(tag, value, i); }));
        // The page decides the tick, so it is set again on each refresh, for new and existing rows
        // alike.
        rows[i]->setChecked(spec.checked);
    }
    for (size_t i = 0; i < contents.fields.size(); ++i)
    {
        if (i == fields.size())
            addField(contents.fields[i]);
        const juce::String text = juce::String::fromUTF8(contents.fields[i].text.c_str());
        // Setting identical text again could disturb the caret while the user types. The false
        // keeps the editor from reporting this change back to the page as an edit.
        if (fields[i]->getText() != text)
            fields[i]->setText(text, false);
    }
    for (size_t i = scrollViews.size(); i < contents.scrollViews.size(); ++i)
        addScrollView(contents.scrollViews[i]);
    // Done last, so a page that becomes visible already has its current contents.
    setVisible(page.isVisible());
}
