#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>

// A message box whose icon stands in a column of its own left of the title and the message. The
// toolkit's own boxes draw a large translucent icon that runs under the title.
class QMAlertWindow : public juce::AlertWindow
{
public:
    struct ButtonSpec
    {
        juce::String text;
        int result;
    };

    // The icon's side; a box with less text than that draws it smaller, so it stays clear of the buttons.
    static constexpr int iconSize = 48;
    static constexpr int smallestIconSize = 24;

    QMAlertWindow(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);
    ~QMAlertWindow() override;

    // Adds the buttons, the first taking Return and the last Escape.
    void addButtons(std::initializer_list<ButtonSpec> buttons);

    // Draws a box of the given size: its background and outline, the icon in its column at the left of the
    // text area, and the laid-out title and message right of that column.
    static void drawBox(juce::Graphics& g, juce::Rectangle<int> bounds, juce::MessageBoxIconType icon,
                        juce::Rectangle<int> textArea, const juce::TextLayout& text, juce::Colour background,
                        juce::Colour outline, juce::Colour textColour);

    // Opens a box with the buttons without blocking; it deletes itself when one is pressed and `onResult`
    // gets that button's result. A box with an `owner` goes when the owner is deleted, without a result:
    // a host may delete the instance behind an open box, and the module may unload after it.
    static void showAsync(juce::MessageBoxIconType icon, const juce::String& title,
                          const juce::String& message, std::initializer_list<ButtonSpec> buttons,
                          std::function<void(int)> onResult, juce::Component* owner = nullptr);

private:
    class Look : public juce::LookAndFeel_V4
    {
    public:
        void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                          juce::TextLayout& textLayout) override;
    };

    // Deletes the box when its owner is deleted.
    class OwnerWatch : private juce::ComponentListener
    {
    public:
        OwnerWatch(QMAlertWindow& box, juce::Component& owner);
        ~OwnerWatch() override;

    private:
        void componentBeingDeleted(juce::Component&) override;

        QMAlertWindow& box;
        juce::Component::SafePointer<juce::Component> owner;
    };

    Look look;
    std::unique_ptr<OwnerWatch> ownerWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMAlertWindow)
};
