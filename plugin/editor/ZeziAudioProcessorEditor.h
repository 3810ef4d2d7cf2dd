#pragma once

#include "editor/MainPanelLayout.h"
#include "editor/QMPluginEditor.h"

#include <array>
#include <memory>
#include <vector>

class QMPluginProcessor;
class QMPresetMenu;
class QMLogo;
class QMPresetBrowser;
class EffectRow;
class QMRoundedComponent;
class QMLabeledSlider;
class QMComboBoxLR_Large;
class QMRoundSVGButton;
class QMRoundSVGComboBox;
class QMEffectButtonLookAndFeel;
class WaveformVisualizer;
class ZeziOscillatorBank;

// The synthesizer's main panel, made once and kept by the processor: the Osc 1, Osc 2, Mix, Filter and
// Output sections built from the layout table, the scope and filter display, the preset bar, the logo, the
// hidden preset browser, the effect row and, over everything, the modulation row. While a window shows it,
// a 50 ms tick polls the parameters and follows the modes, switches and skin.
class ZeziAudioProcessorEditor : public QMPluginEditor, public juce::ComboBox::Listener
{
public:
    static constexpr int defaultWidth = MainPanelLayout::designWidth;
    static constexpr int defaultHeight = 710;
    static constexpr int presetBarX = 152, presetBarY = 9, presetBarHeight = 32, presetBarWidthLess = 364;
    static constexpr int logoFromRight = 195, logoY = 10, logoWidth = 190, logoHeight = 36;
    static constexpr int browserX = 80, browserY = 56, browserWidth = 900, browserHeight = 420;
    static constexpr int effectRowHeight = 170;
    // The fill of knobs, bars and selector arrows of an enabled section, in both skins.
    static constexpr juce::uint32 activeFill = 0xffecc63b;
    static constexpr juce::uint32 knobOutline = 0xff393939;
    static constexpr juce::uint32 pinOutline = 0xff393939;
    static constexpr juce::uint32 darkSectionColour = 0xff222222;
    static constexpr juce::uint32 lightSectionColour = 0xff000000;
    // Painting: the light skin's radial shade and the corner logo.
    static constexpr juce::uint32 shadeCentre = 0xffa2a2a2, shadeCorner = 0xff8c8c8c;
    static constexpr int lightBackgroundRedAbove = 120;
    static constexpr int logoX = 22, logoImageY = 5, logoImageWidth = 112, logoImageHeight = 40;
    static constexpr int hiddenLogoX = -1000;

    explicit ZeziAudioProcessorEditor(QMPluginProcessor& processor);
    ~ZeziAudioProcessorEditor() override;

    // --- juce::Component
    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // --- the base's hooks
    void windowOpened() override;
    void windowClosed() override;
    void attachSliders() override;
    void attachComboBoxes() override;
    void attachButtons() override;
    void setFonts() override;
    void applyColourScheme() override;

    // --- timer and listeners
    void timerCallback() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;

    // --- the tick's steps
    // Applies the skin the "DarkMode" option chooses when it differs from the applied one, or always.
    void updateColourScheme(bool force);
    void applyLightScheme();
    void fillModeMenus();
    void updateMixerControls();
    void updateKnobFlags();
    void updateEnableColours();
    // Silences every voice at once and asks the audio side to reset the modulators and effects.
    void panic();

    QMPresetMenu* getPresetBar() const noexcept { return presetBar.get(); }
    QMLogo* getLogo() const noexcept { return logo.get(); }
    QMPresetBrowser* getBrowser() const noexcept;
    // What the global settings' "PRESETS" toggle does: shows the browser in front with fresh rows, or hides
    // it. The toggle follows, however the browser was closed.
    void setPresetBrowserShown(bool shown);
    // Escape closes the browser.
    bool keyPressed(const juce::KeyPress& key) override;

    // --- the panel's parts, for the host's look-ups and the tests
    juce::Component* getElement(MainPanelLayout::Element e) const { return elements[(size_t)e]; }
    QMLabeledSlider* getKnob(MainPanelLayout::Element e) const;
    juce::Label* getCaption(MainPanelLayout::Element e) const { return captions[(size_t)e]; }
    QMComboBoxLR_Large* getModeSelector(MainPanelLayout::Element e) const;
    QMRoundedComponent* getSection(MainPanelLayout::Section s) const;
    QMLabeledSlider* getUnisonBar(int i) const { return unisonBars[(size_t)i].get(); }
    juce::Label* getUnisonLabel(int oscillator) const { return unisonLabels[(size_t)oscillator].get(); }
    WaveformVisualizer* getScope() const;
    WaveformVisualizer* getFilterDisplay() const;
    QMRoundSVGButton* getPanicButton() const;
    bool isDarkSkin() const noexcept { return darkSkin; }
    // The parameter indices in the order the three attach hooks bound them.
    std::vector<int> getBindingOrder() const;

private:
    void buildElements();
    std::unique_ptr<juce::Component> makeElement(const MainPanelLayout::Row& row);
    void addCaption(const MainPanelLayout::Row& row);
    void createExtraSliders();
    juce::Component* findBoundElement(int parameter) const;
    void placePins();
    void placeKnobPin(QMLabeledSlider& knob, juce::Component& panel);
    void placeUnisonBar(int bar);
    void placeModeArrows();
    void placeUnisonLabels();
    void moveLockIndicators();
    void setSectionColour(juce::Colour colour);
    void layOutRowIfShowing();
    void writeTreeReportIfAsked();
    EffectRow* shownEffectRow() const;
    int extraWidth() const;
    juce::Rectangle<int> boundsAtWidth(const MainPanelLayout::Row& row) const;
    void paintLogo(juce::Graphics& g, bool lightLogo, int x);
    void releaseKeyboardNotes();

    std::array<std::unique_ptr<juce::Component>, MainPanelLayout::numElements> owned;
    std::array<juce::Component*, MainPanelLayout::numElements> elements{};
    std::array<std::unique_ptr<juce::Label>, MainPanelLayout::numElements> captionLabels;
    std::array<juce::Label*, MainPanelLayout::numElements> captions{};
    std::array<std::unique_ptr<QMLabeledSlider>, 12> unisonBars;
    std::array<std::unique_ptr<juce::Label>, 2> unisonLabels;
    std::unique_ptr<QMPresetMenu> presetBar;
    std::unique_ptr<QMLogo> logo;
    std::unique_ptr<QMEffectButtonLookAndFeel> effectButtonLook;
    // Panel-side copies that only tell the selected kind's texts and flags; they never sound.
    std::array<std::unique_ptr<ZeziOscillatorBank>, 2> banks;
    // Parsed at the first paint that shows them.
    std::unique_ptr<juce::Drawable> lightLogo, darkLogo;
    bool darkSkin = true;
    juce::File treeReportFile;
    juce::String lastTreeReport;
};
