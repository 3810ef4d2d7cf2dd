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
// and requests a repaint when either moved.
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

    // Averages each 2 x 2 block of an ARGB picture into `half` (made or resized as needed); false when the
    // picture's layout does not allow it.
    static bool halveInto(const juce::Image& source, juce::Image& half);
    // Draws an ARGB picture of twice the size at half scale; `half` keeps the halved picture between
    // calls.
    static void drawHalved(juce::Graphics& g, const juce::Image& source, juce::Image& half);

private:
    juce::Colour backgroundColour() const;
    void drawWaveform(juce::Graphics& g, int w, int h) const;
    void drawResponse(juce::Graphics& g, int w, int h) const;
    // Whether the scope's trace differs from the one it last saw.
    bool scopeTraceMoved();

    // The trace last seen, in drawing order, as bits.
    std::vector<std::uint32_t> shownTrace;
    juce::Image halfImage;
    bool traceShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveformVisualizer)
};
