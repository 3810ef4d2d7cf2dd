#pragma once

#include "CGKWICheckboxOnOffButton.h"
#include "CGKWIKickButton.h"
#include "CGKWILinkButton.h"
#include "CGKWIScrollView.h"

#include <memory>
#include <vector>

class GKOIPageBase;
class InstallerFonts;

// One wizard page on screen: the logo band, the content area and the views the page logic lists,
// made as the contents grow and brought up to date on every change.
class InstallerPageView : public juce::Component
{
public:
    InstallerPageView(GKOIPageBase& page, const InstallerFonts& fonts, const juce::Image& logo,
                      const juce::Image& checkbox);
    ~InstallerPageView() override;

    // Follows the page's contents, values and visibility.
    void refresh();

    void paint(juce::Graphics& g) override;

    juce::Component& getContentArea() { return contentArea; }

private:
    class ImageView : public juce::Component
    {
    public:
        explicit ImageView(const juce::Image& image) : image(image) {}
        void paint(juce::Graphics& g) override;

    private:
        juce::Image image;
    };

    class ColouredArea : public juce::Component
    {
    public:
        void paint(juce::Graphics& g) override;
    };

    struct ScrollViews
    {
        std::unique_ptr<CGKWIScrollView> view;
        std::unique_ptr<juce::Component> container;
        std::vector<std::unique_ptr<juce::Label>> lines;
        std::vector<std::unique_ptr<CGKWILinkButton>> links;
    };

    std::unique_ptr<juce::Label> makeLabel(const struct LabelSpec& spec, juce::Component& parent);
    void addScrollView(const struct ScrollSpec& spec);
    void addField(const struct FieldSpec& spec);

    GKOIPageBase& page;
    const InstallerFonts& fonts;
    juce::Image checkbox;
    ImageView logoView;
    ColouredArea contentArea;
    std::vector<std::unique_ptr<juce::Label>> labels;
    std::vector<std::unique_ptr<CGKWIKickButton>> buttons;
    std::vector<std::unique_ptr<CGKWICheckboxOnOffButton>> rows;
    std::vector<std::unique_ptr<juce::TextEditor>> fields;
    std::vector<ScrollViews> scrollViews;
};
