#pragma once

#include "dsp/filters/QMDCFilterUnswitched.h"
#include "dsp/utilities/QMDryWet.h"
#include "dsp/utilities/QMInterpolatedGain.h"
#include "dsp/shapers/QMWaveshaperCurve.h"
#include "dsp/filters/ZeziFilterBank.h"
#include "effects/EffectRow.h"
#include "processor/MessageThreadHold.h"
#include "processor/OutputSilenceFade.h"
#include "processor/QMPluginProcessor.h"

#include "gam/STFT.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>

class QMOption;
class QMQuantizedPitchParam;

// The synthesizer's processor: the concrete plug-in that both wrappers create. It adds the output stage
// (DC blocker, DUZOR row and mix, output gain, soft clip), the scope and the filter-response display,
// and fills in the framework's hooks.
class ZeziAudioProcessor : public QMPluginProcessor
{
public:
    static constexpr int displayPoints = 250;
    static constexpr int responseFrames = 400;
    // Frames of the response measurement per step of the processor's timer.
    static constexpr int responseFramesPerStep = 25;

    ZeziAudioProcessor();
    ~ZeziAudioProcessor() override;

    // --- juce::AudioProcessor -----------------------------------------------------------------
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void reset() override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    juce::AudioProcessorEditor* createEditor() override;

    // --- framework hooks ----------------------------------------------------------------------
    void createEditorComponent() override;
    void createParameters() override;
    void createPluginOptions() override;
    void enterNonRealtimeMode() override;
    void randomizeExtra() override;
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    int computeLatencySamples() override;
    void applyParameters() override;
    void upgradeState(const juce::String& version, const juce::String& tag) override;
    void createVoice(int index) override;

    // Once per block: picks the per-sample analysis the row's spectral followers need.
    virtual void updateAnalysisMode();
    virtual void analyseInput(float sample);

    // One stereo output bus "Output", no input.
    static BusesProperties synthesizerBuses();

    // One step of the filter display's response measurement, on the message thread (the processor's
    // timer): follows the filter's settings while a window is open and measures the next frames.
    void stepResponseMeasurement();
    // The framework's timer, then a step of the measurement.
    void timerCallback() override;

    // The separate randomisation draws come from this generator; tests fix its seed.
    void seedRandomization(std::uint32_t seed) { randomizationDraws.seed(seed); }

protected:
    // Starts the instance's seed sequence at startSeed, so a test's run repeats sample for sample; hosts
    // only reach the default constructor, which starts it from the clock.
    explicit ZeziAudioProcessor(std::uint32_t startSeed);

private:
    // The instance builds components (its rows and their controls), so it is built and torn down holding
    // the message thread: a host may call from another thread while the plug-in's own message thread
    // delivers the new controls' asynchronous updates.
    ZeziAudioProcessor(std::uint32_t startSeed, const MessageThreadHold& heldWhileBuilding);

public:
    // --- members, in declaration order ----------------------------------------------------------
    // Open while the processor is built (closed at the end of the constructor), so that everything it
    // builds belongs to this instance. First, so that it covers the members below.
    BuildScope constructionScope{*this};
    QMInterpolatedGain outputGain{0.01f, 1.0f};
    QMWaveshaperCurve softClip{0};
    QMDryWet duzorMix;
    QMDCFilterUnswitched dcBlocker;
    // All Sound Off's fade of the whole output (audio thread).
    OutputSilenceFade silenceFade;
    QMOption* enableMtsOption = nullptr;
    std::unique_ptr<EffectRow> effectRow;
    // Read by the editor's displays while the audio thread (scope) or the timer (response) writes them;
    // never resized.
    std::array<std::atomic<float>, displayPoints> scopeBuffer{};
    std::array<std::atomic<float>, displayPoints> responseCurve{};
    std::atomic<std::int64_t> lastMeasurementTime{0};
    ZeziFilterBank displayFilter;
    bool shownDriveOn = false, shownInvert = false;
    float shownCutoff = 0.0f, shownResonance = 0.0f;
    std::int32_t shownMode = 0;
    float shownDrive = 0.0f;
    std::int32_t measuredFrames = 0;
    std::unique_ptr<gam::STFT> filteredStft, noiseStft;
    // Held while the measurement steps the display filter and while a prepare changes its rate.
    std::mutex displayMeasurement;
    std::atomic<std::int32_t> scopeWritePos{0};
    std::int32_t scopeDecimation = 1;
    std::int32_t scopeCounter = 0;

    // The input analysis for the spectral followers.
    std::unique_ptr<gam::STFT> analysisStft;

    // Set while the host shows an editor window; the response display only follows the filter then.
    std::atomic<bool> editorWindowOpen{false};

private:
    // Clears editorWindowOpen when the host deletes the window.
    struct EditorWindowWatch : juce::ComponentListener
    {
        std::atomic<bool>& open;
        explicit EditorWindowWatch(std::atomic<bool>& flag) : open(flag) {}
        void componentBeingDeleted(juce::Component& window) override
        {
            window.removeComponentListener(this);
            open = false;
        }
    };

    using AnalysisRoutine = void (ZeziAudioProcessor::*)(float);

    void analyseNothing(float) {}
    void cacheParameters();
    // Every core back to silence: nothing of what played before sounds on.
    void clearCores();
    // Audio thread, where All Sound Off left the output silent: the output chain forgets its input.
    void clearOutputMemory();
    void applyDisplayFilterSettings();
    void renderStereo(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples);
    // The output chain (DC blocker, the row, DUZOR mix, output gain, All Sound Off's fade, scope) over frames
    // whose parameters were all applied before the first of them, in place; passRowRequests as
    // EffectRow::processStereoSpan.
    void renderOutputSpan(float* left, float* right, int n, bool passRowRequests = true);
    // Blends the transforms' last frame into the response curve.
    void addMeasuredFrame();

    EditorWindowWatch editorWindowWatch{editorWindowOpen};
    AnalysisRoutine analysisRoutine = &ZeziAudioProcessor::analyseNothing;
    int appliedDuzorLatency = -1;
    // Stands in for a host buffer with fewer than two channels.
    juce::AudioBuffer<float> scratch;

    std::minstd_rand measurementNoise;
    std::minstd_rand randomizationDraws;

    struct ParameterLinks
    {
        QMParameter* outGain = nullptr;
        QMParameter* duzorMix = nullptr;
        QMParameter* softClip = nullptr;
        QMParameter* driveOn = nullptr;
        QMParameter* cutoff = nullptr;
        QMParameter* resonance = nullptr;
        QMParameter* filterMode = nullptr;
        QMParameter* drive = nullptr;
        QMParameter* invert = nullptr;
        // Osc1Tune, Osc2Tune, Sub1Tune, Sub2Tune with their scale selectors, in the order applied.
        std::array<QMQuantizedPitchParam*, 4> tunes{};
        std::array<QMParameter*, 4> scales{};
    } links;
};
