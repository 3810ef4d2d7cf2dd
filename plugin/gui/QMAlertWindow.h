#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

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

    // `opener` is the component of the editor that asks: the box stands centred on that editor's window,
    // drawn at the scale the component is drawn at. Without one (or with one not on screen) it stands in
    // the middle of the main display at the desktop's scale.
    QMAlertWindow(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                  juce::Component* opener = nullptr);
    ~QMAlertWindow() override;

    // The window a dialog opened from this component stands centred on, and the scale it is drawn at:
    // the component's top-level window and its scale there, or none and 1 for one not on screen.
    static juce::Component* editorWindowOf(juce::Component* opener);
    static float scaleOf(juce::Component* opener);
    // For a dialog just put on the desktop: asks again for the place it has now if it stands elsewhere a
    // moment later. A window manager that maps a window before it reads the place asked for puts it where
    // its own rule says (seen on a loaded machine: a dialog in the screen's corner).
    static void keepPlaced(juce::Component& dialog);

    // Adds the buttons, the first taking Return and the last Escape.
    void addButtons(std::initializer_list<ButtonSpec> buttons);

    // Draws a box of the given size: its background and outline, the icon in its column at the left of the
    // text area, and the laid-out title and message right of that column.
    static void drawBox(juce::Graphics& g, juce::Rectangle<int> bounds, juce::MessageBoxIconType icon,
                        juce::Rectangle<int> textArea, const juce::TextLayout& text, juce::Colour background,
                        juce::Colour outline, juce::Colour textColour);

    // What opens boxes for an object that a host may delete while one is open (with the instance behind
    // it, before the module unloads): the boxes still open go with it, and their callers hear nothing.
    class Owner
    {
    public:
        Owner() = default;
        ~Owner();

    private:
        friend class QMAlertWindow;
        std::vector<juce::Component::SafePointer<juce::Component>> boxes;
        std::shared_ptr<char> alive = std::make_shared<char>();

        JUCE_DECLARE_NON_COPYABLE(Owner)
    };

    // Opens a box with the buttons without blocking; it deletes itself when one is pressed and `onResult`
    // gets that button's result. A box with an owner goes with it, without a result.
    static void showAsync(juce::MessageBoxIconType icon, const juce::String& title,
                          const juce::String& message, std::initializer_list<ButtonSpec> buttons,
                          std::function<void(int)> onResult, Owner* owner = nullptr,
                          juce::Component* opener = nullptr);

protected:
    float getDesktopScaleFactor() const override;

private:
    class Look : public juce::LookAndFeel_V4
    {
    public:
        void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                          juce::TextLayout& textLayout) override;
    };

    Look look;
    const float scale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMAlertWindow)
};
