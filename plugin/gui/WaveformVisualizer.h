#pragma once

#include "gui/QMSharedTimer.h"
#include "gui/QMThreadSafeRepainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

struct QMColourScheme;
class ZeziAudioProcessor;
class QMPluginEditor;

// The output scope or, in response mode, the measured filter response, drawn at twice the size and scaled
// down. A 30 ms tick of the shared timer only reads the processor's response stamp or compares the trace,
// and requests a repaint when either moved. The scope keeps its picture between paints: a new trace clears
// and halves only the rows and columns the old and new strokes cover, and only those are repainted.
class WaveformVisualizer : public juce::Component,
                           public QMThreadSafeRepainter,
                           public QMSharedTimer,
                           public juce::Button::Listener
{
public:
    static constexpr int timerIntervalMs = 30;
    static constexpr float cornerSize = 5.0f;
    static constexpr float strokeThickness = 4.0f;
    static constexpr float responseInset = 4.0f;

    WaveformVisualizer(QMColourScheme* scheme, ZeziAudioProcessor* owner, QMPluginEditor* editor);
    ~WaveformVisualizer() override;

    // The editor's window hooks.
    void start();
    void stop();

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void timerCallback() override;
    void buttonClicked(juce::Button*) override {}

    // The display takes clicks and does nothing with them.
    void mouseMove(const juce::MouseEvent&) override {}
    void mouseExit(const juce::MouseEvent&) override {}
    void mouseDown(const juce::MouseEvent&) override {}
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent&) override {}
    void mouseDoubleClick(const juce::MouseEvent&) override {}

    bool enabled = true;
    juce::Image image;
    bool needsNewImages = true;
    // The curve drawn: the processor's scope at construction; the editor points the response display at the
    // response curve and sets responseMode.
    std::span<const std::atomic<float>> buffer;
    bool responseMode = false;
    QMColourScheme* colourScheme = nullptr;
    ZeziAudioProcessor* processor = nullptr;
    QMPluginEditor* pluginEditor = nullptr;
    std::int64_t lastResponseStamp = 0;

    // Averages each 2 x 2 block of an ARGB picture into `half` (made or resized as needed, and then halved
    // whole), within `area` of the half picture; false when the picture's layout does not allow it.
    static bool halveInto(const juce::Image& source, juce::Image& half,
                          juce::Rectangle<int> area = {0, 0, 1 << 30, 1 << 30});
    // Draws an ARGB picture of twice the size at half scale; `half` keeps the halved picture between
    // calls.
    static void drawHalved(juce::Graphics& g, const juce::Image& source, juce::Image& half);
    // The part of the half-scale picture that pixels in `area` of the picture reach, rounded out and one
    // pixel wider for scales other than one.
    static juce::Rectangle<int> halfAreaOf(juce::Rectangle<int> area);

protected:
    // Repaints what the new trace changed, or the whole display when nothing narrower is known.
    void repaintOwner() override;

private:
    // Whether a picture of twice the size is halved here rather than by the renderer's scaled fill.
    static bool drawsHalved(const juce::Graphics& g, const juce::Image& source);
    // Draws the picture at half scale: from `half` when it follows the picture, else by the scaled fill.
    static void drawHalvedPicture(juce::Graphics& g, const juce::Image& source, const juce::Image& half,
                                  bool halfFollows);
    // Makes an area of an ARGB picture transparent.
    static void clearArea(juce::Image& picture, juce::Rectangle<int> area);
    juce::Colour backgroundColour() const;
    void paintScope(juce::Graphics& g, int w, int h);
    void drawResponse(juce::Graphics& g, int w, int h) const;
    // Whether the scope's trace differs from the one it last saw.
    bool scopeTraceMoved();
    // The stroke of the trace last seen, for a display of the given size, and the picture's pixels it
    // reaches.
    void buildStroke(int w, int h);
    // Draws a stroke not yet in the picture: clears what the last one covered, and marks both areas for
    // halving.
    void updatePicture();
    // The scope's change drawn between two strokes, in the display's pixels.
    juce::Rectangle<int> changedArea(juce::Rectangle<int> before) const;

    // The trace last seen, in drawing order, as bits.
    std::vector<std::uint32_t> shownTrace;
    juce::Image halfImage;
    bool traceShown = false;

    // Kept between frames so a trace allocates nothing once they have grown.
    juce::Path trace, stroke;
    // The size the stroke was built for, whether the picture holds it, and the picture's pixels that the
    // stroke and the picture's drawn content may reach.
    juce::Point<int> strokeSize;
    bool strokeDrawn = false;
    juce::Rectangle<int> strokeArea, pictureArea;
    // The half picture's pixels that no longer follow the picture.
    juce::Rectangle<int> staleHalf;
    // What the next repaint request covers; empty for the whole display.
    juce::Rectangle<int> repaintArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveformVisualizer)
};
