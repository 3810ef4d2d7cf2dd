/*
 * Opens message boxes placed and scaled by the component that asks, and draws their icon in a
 * separate column. showAsync() builds the box, adds its buttons, notes it with the owner if there
 * is one, puts it on the desktop again and makes it modal; the modal state then owns it and
 * deletes it when dismissed. An owner keeps safe pointers to its boxes and a shared token. Its
 * destruction deletes the open boxes, and the expired token keeps their results from reaching the
 * caller.
 */
#include "gui/QMAlertWindow.h"

#include <algorithm>
#include <cmath>

namespace
{
// The box lays its text out this far right of its text area when it has an icon.
constexpr int iconColumnWidth = 80;
constexpr float cornerSize = 4.0f;
constexpr float outlineThickness = 2.0f;
constexpr float iconCornerSize = 4.0f;
constexpr float iconLetterShare = 0.7f;
const juce::Colour warningColour(0xffe8481c);
const juce::Colour questionColour(0xff00a0a8);

juce::Path iconPath(juce::MessageBoxIconType type, juce::Rectangle<float> area)
{
    juce::Path icon;
    juce::juce_wchar letter = 'i';
    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        letter = '!';
        icon.addTriangle(area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                         area.getBottom());
        // Rounded before the letter is added, so only the triangle's corners change.
        icon = icon.createPathWithRoundedCorners(iconCornerSize);
    }
    else
    {
        letter = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        icon.addEllipse(area);
    }
    // The letter is cut out of the shape.
    juce::GlyphArrangement glyphs;
    // A triangle is narrow at its top, so the letter gets only the lower 70 percent: for a side of
    // 48 its area starts 14.4 lower.
    const auto letterArea =
        type == juce::MessageBoxIconType::WarningIcon ? area.withTrimmedTop(area.getHeight() * 0.3f) : area;
    glyphs.addFittedText(juce::Font(area.getHeight() * iconLetterShare, juce::Font::bold),
                         juce::String::charToString(letter), letterArea.getX(), letterArea.getY(),
                         letterArea.getWidth(), letterArea.getHeight(), juce::Justification::centred, 1);
    glyphs.createPath(icon);
    // With even-odd filling, the places where the letter lies over the shape count twice and
    // become holes.
    icon.setUsingNonZeroWinding(false);
    return icon;
}
} // namespace

QMAlertWindow::QMAlertWindow(juce::MessageBoxIconType icon, const juce::String& title,
                             const juce::String& message, juce::Component* opener)
    : juce::AlertWindow(title, message, icon, editorWindowOf(opener)), scale(scaleOf(opener))
{
    setLookAndFeel(&look);
}

juce::Component* QMAlertWindow::editorWindowOf(juce::Component* opener)
{
    return opener != nullptr && opener->isShowing() ? opener->getTopLevelComponent() : nullptr;
}

void QMAlertWindow::keepPlaced(juce::Component& dialog)
{
    // Read once, so the dialog must already have its final bounds when this is called; both later
    // checks compare against them.
    const auto asked = dialog.getBounds();
    // Becomes null if the dialog is deleted before a check runs, and the check then does nothing.
    const juce::Component::SafePointer<juce::Component> safe(&dialog);
    for (const int afterMs : {150, 500})
        juce::Timer::callAfterDelay(afterMs,
                                    [safe, asked]
                                    {
                                        auto* shown = safe.getComponent();
                                        if (shown != nullptr && shown->isOnDesktop() && shown->getBounds() != asked)
                                            shown->setBounds(asked);
                                    });
}

float QMAlertWindow::scaleOf(juce::Component* opener)
{
    const auto s = editorWindowOf(opener) != nullptr
                       ? juce::Component::getApproximateScaleFactorForComponent(opener)
                       : 1.0f;
    // The result multiplies the desktop scale, so a zero, negative or non-finite factor falls back
    // to 1.
    return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

// Virtual calls made while the AlertWindow base is being constructed do not reach this override,
// as scale is not set yet.
float QMAlertWindow::getDesktopScaleFactor() const
{
    // The editor's own scale (its window's and the host's) rather than only the window's: the editor's
    // panel is scaled inside its window.
    return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
}

QMAlertWindow::~QMAlertWindow()
{
    // The look is a member and is destroyed before the base class, which must not be left pointing
    // at it.
    setLookAndFeel(nullptr);
}

void QMAlertWindow::addButtons(std::initializer_list<ButtonSpec> buttons)
{
    int i = 0;
    for (const auto& b : buttons)
    {
        // A single button is both first and last and takes both keys; of three, the middle one
        // takes none.
        const bool first = i == 0, last = i == (int)buttons.size() - 1;
        addButton(b.text, b.result, first ? juce::KeyPress(juce::KeyPress::returnKey) : juce::KeyPress(),
                  last ? juce::KeyPress(juce::KeyPress::escapeKey) : juce::KeyPress());
        ++i;
    }
}

// Off the message thread the deletion is posted with a copy of the safe pointer, which gives null
// if the box has gone by then. The token is destroyed right after this body, so a result delivered
// later finds it expired.
QMAlertWindow::Owner::~Owner()
{
    for (auto& box : boxes)
    {
        // A null entry is a box that was already dismissed and deleted.
        if (box == nullptr)
            continue;
        // The modal manager sees the box go and forgets it instead of deleting it again.
        if (juce::MessageManager::existsAndIsCurrentThread())
            delete box.getComponent();
        else
            juce::MessageManager::callAsync([box] { delete box.getComponent(); });
    }
}

void QMAlertWindow::showAsync(juce::MessageBoxIconType icon, const juce::String& title,
                              const juce::String& message, std::initializer_list<ButtonSpec> buttons,
                              std::function<void(int)> onResult, Owner* owner, juce::Component* opener)
{
    auto* window = new QMAlertWindow(icon, title, message, opener);
    window->addButtons(buttons);
    std::weak_ptr<char> ownerAlive;
    if (owner != nullptr)
    {
        auto& boxes = owner->boxes;
        // Drops the entries of boxes already closed, so the list does not grow with each box
        // opened.
        boxes.erase(std::remove(boxes.begin(), boxes.end(), nullptr), boxes.end());
        boxes.emplace_back(window);
        // Held weakly, so that a waiting callback does not keep the token alive past its owner.
        ownerAlive = owner->alive;
    }
    // On the desktop again only now that it is laid out and centred, as the file box (a window system
    // asked to move a window it already has may map it where it first stood).
    window->removeFromDesktop();
    window->addToDesktop();
    // Comes after the box is back on the desktop, since it records the bounds of that moment as
    // the ones to keep.
    keepPlaced(*window);
    // The last argument, true, hands the box over to be deleted when dismissed, so nothing here
    // deletes it.
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [done = std::move(onResult), ownerAlive, owned = owner != nullptr](int result)
                                {
                                    // A box without an owner also has an expired pointer, so the
                                    // owned flag is needed to tell it from one whose owner has
                                    // gone.
                                    if (done && (!owned || !ownerAlive.expired()))
                                        done(result);
                                }),
                            true);
}

void QMAlertWindow::Look::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                       const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    drawBox(g, alert.getLocalBounds(), alert.getAlertType(), textArea, textLayout,
            alert.findColour(juce::AlertWindow::backgroundColourId),
            alert.findColour(juce::AlertWindow::outlineColourId),
            alert.findColour(juce::AlertWindow::textColourId));
}

void QMAlertWindow::drawBox(juce::Graphics& g, juce::Rectangle<int> bounds, juce::MessageBoxIconType icon,
                            juce::Rectangle<int> textArea, const juce::TextLayout& text,
                            juce::Colour background, juce::Colour outline, juce::Colour textColour)
{
    // The line is 2 pixels thick and centred on the bounds. The background, filled next over an
    // area one pixel smaller on each side, leaves just the outermost pixel of it showing.
    g.setColour(outline);
    g.drawRoundedRectangle(bounds.toFloat(), cornerSize, outlineThickness);
    const auto inside = bounds.reduced(1);
    // The clip stays on for the icon and the text, so neither can run over the outline.
    g.reduceClipRegion(inside);
    g.setColour(background);
    g.fillRoundedRectangle(inside.toFloat(), cornerSize);

    int iconSpace = 0;
    if (icon != juce::MessageBoxIconType::NoIcon)
    {
        iconSpace = iconColumnWidth;
        // The icon is as high as the text within 24 to 48: a text height of 30.2 gives 31, 10
        // gives 24 and 100 gives 48. It is then centred in its column, so a side of 48 leaves 16
        // on either side.
        const int side = juce::jlimit(smallestIconSize, iconSize, (int)std::ceil(text.getHeight()));
        const auto area =
            juce::Rectangle<int>(textArea.getX() + (iconColumnWidth - side) / 2, textArea.getY(), side, side)
                .toFloat();
        g.setColour(icon == juce::MessageBoxIconType::WarningIcon ? warningColour : questionColour);
        g.fillPath(iconPath(icon, area));
    }

    g.setColour(textColour);
    // Without an icon nothing is trimmed and the text starts at the left of its area.
    text.draw(g, textArea.withTrimmedLeft(iconSpace).toFloat());
}
