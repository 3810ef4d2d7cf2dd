#pragma once

#include "gui/QMSharedTimer.h"
#include "processor/ModulationInput.h"
#include "processor/QMColourScheme.h"

#include "gam/Domain.h"
#include "gam/DomainScope.h"
#include "gam/SeedSequence.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class QMParameter;
class QMOption;
class QMOptionsStore;
class QMTempoSync;
class QMInstrument;
class QMInstrumentVoice;
class QMTuningManager;
class ModulationManager;
class EffectRow;
class QMOptionsMenu;
class QMRandomizationMenu;
class QMPluginPresetManager;
class QMPluginEditor;
struct QMPendingRestore;

// Framework base of the plug-in processor: owns the parameters, options, domains, instrument, rows and
// editor component, runs the block callback with its bypass machine and answers the VST 2 hooks.
// A concrete plug-in fills in the hooks and calls initialise() at the end of its constructor. Every random
// generator of an instance takes its seed from the instance's own sequence (seeds), bound while it is built.
class QMPluginProcessor : public juce::AudioProcessor,
                          public juce::MessageListener,
                          public juce::VSTCallbackHandler,
                          public QMSharedTimer
{
public:
    // startSeed starts the instance's seed sequence: gam::SeedSequence::ownerStart() at run time.
    QMPluginProcessor(const BusesProperties& buses, std::uint32_t startSeed);
    ~QMPluginProcessor() override;

    // --- construction -------------------------------------------------------------------------
    void initialise();

    // --- hooks --------------------------------------------------------------------------------
    virtual void createEditorComponent() = 0;
    virtual void createParameters() = 0;
    virtual void createOptions();
    virtual void createPluginOptions() {}
    virtual void parameterChanged(QMParameter*, float) {}
    virtual void enterNonRealtimeMode() {}
    virtual void exitNonRealtimeMode() {}
    virtual void upgradeState(const juce::String& version, const juce::String& tag) {}
    virtual void writeWindowSize(juce::XmlElement& state);
    virtual void readWindowSize(const juce::XmlElement& state);
    virtual bool isStateTagValid(const juce::XmlElement& state) const;
    virtual void randomizeParameters();
    virtual void randomizeExtra() {}
    virtual void prepareOutputChannels(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    virtual void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    virtual int computeLatencySamples();
    virtual void createPresetManager();
    virtual void applyParameters() {}
    virtual void updateTempo();
    virtual void resetModulationAndEffects();
    virtual void applyStoredWindowSize();
    virtual juce::pointer_sized_int handleHostSpecificOpcode(juce::int32 index, juce::pointer_sized_int value,
                                                             void* ptr, float opt);
    virtual void createVoice(int index) = 0;
    virtual void createInstrument();

    // --- juce::AudioProcessor -----------------------------------------------------------------
    const juce::String getName() const override { return "Rerazozed ZEZI"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return true; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // Takes the rows' snapshots for the block (before its parameter pass, which reaches the effects),
    // and lets go of them at the end of a block of numSamples.
    void beginBlock() noexcept;
    void endBlock(int numSamples) noexcept;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void setNonRealtime(bool isNonRealtime) noexcept override;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // --- juce::MessageListener, QMSharedTimer, juce::VSTCallbackHandler --------------------------
    void handleMessage(const juce::Message& message) override;
    void timerCallback() override;
    juce::pointer_sized_int handleVstManufacturerSpecific(juce::int32 index, juce::pointer_sized_int value,
                                                          void* ptr, float opt) override;
    juce::pointer_sized_int handleVstPluginCanDo(juce::int32 index, juce::pointer_sized_int value, void* ptr,
                                                 float opt) override;
    void handleVstHostCallbackAvailable(std::function<VstHostCallbackType>&&) override {}

    // --- operations ---------------------------------------------------------------------------
    void setVoiceMode(int voiceCount, bool legato);
    int capOversamplingFactor(int factor) const;
    int getOversamplingFactor() const;
    // Follows the oversampling setting; mayWait only off the audio thread.
    void updateOversampledRate(bool mayWait = false);
    void setHostSampleRate(double rate);
    QMPluginEditor* getPluginEditor() const;
    std::vector<EffectRow*> getEffectRows() const { return effectRows; }
    void queueEffectRowXml(std::unique_ptr<juce::XmlElement> element);
    void setPendingModulationXml(std::unique_ptr<juce::XmlElement> element);
    static juce::String getWrapperTypeName(int wrapperType);
    static juce::String getProductUrlSlug();
    void setComboBoxItemText(int listIndex, int itemIndex, const juce::String& text);
    void pulseStateChangedParameter();
    void createInstrumentParameters();

    // While one is held the "StateChanged" pulse stays off: rows rebuilt from a restored state and the
    // layout passes that follow a load or a resize of the editor change nothing of the user's, and a host
    // takes every pulse for a user's edit (and marks its preset changed). Any thread.
    class StatePulseHold
    {
    public:
        explicit StatePulseHold(QMPluginProcessor& p) : processor(p) { ++processor.statePulseHolds; }
        ~StatePulseHold() { --processor.statePulseHolds; }

    private:
        QMPluginProcessor& processor;
        JUCE_DECLARE_NON_COPYABLE(StatePulseHold)
    };

    // Saved state and state files. The restore's first stage runs on the calling thread; the rows are
    // rebuilt by the second stage (handleMessage) on the message thread.
    void writeStateToXml(juce::XmlElement& state, bool wholeState);
    void restoreStateFromXml(const juce::XmlElement& state, bool wholeState);
    void resetToDefaults();
    void unlockAllParameters();
    // False when the file holds no state of this plug-in (the preset name then reads as an error).
    bool loadStateFile(const juce::File& file);
    // Writes the state in preset mode, keeping the "meta" element a preset already there holds. A failure,
    // with the system's reason, when the file could not be written (it then stays as it was).
    juce::Result saveStateFile(const juce::File& file);
    // Restores that were started and whose second stage has not run yet.
    int getPendingRestores() const noexcept { return pendingRestores.load(); }

    static constexpr const char* errorLoadingPresetName = "Error Loading Preset";
    // How long a host thread restoring offline waits for the message thread to rebuild the rows.
    static constexpr int offlineRestoreWaitMs = 5000;
    // Window sizes above this in a saved state are not taken.
    static constexpr int maxWindowSize = 100000;
    // A stored or default window size as the editor window will take it: no larger than the main display
    // (asked only on the message thread), nor than maxWindowSize.
    static juce::Point<std::int32_t> limitWindowSize(std::int32_t width, std::int32_t height);

    // Options (the options file).
    void readOption(QMOption* option);
    void saveOption(QMOption* option);
    // Tells the user that a change to the options could not be saved, and why.
    void showOptionNotSaved(const juce::String& message);
    QMOption* findOption(const juce::String& key) const;

    QMParameter* getParameterByIndex(int index) const
    {
        return index >= 0 && index < static_cast<int>(parameters.size()) ? parameters[(size_t)index]
                                                                         : nullptr;
    }
    QMParameter* findParameterByXmlKey(const juce::String& key) const;

    // --- members, in the framework's declaration order -----------------------------------------
    std::vector<QMParameter*> parameters;
    juce::AudioPlayHead::PositionInfo positionInfo;
    juce::String stateTag;
    std::unique_ptr<QMPluginPresetManager> presetManager;
    std::unique_ptr<juce::Component> editorComponent;
    std::unique_ptr<QMOptionsStore> optionsStore; // the options and the options file
    std::int32_t bypassState = 0;
    QMColourScheme colourScheme;
    std::unique_ptr<QMTempoSync> tempoSync;
    std::unique_ptr<QMOptionsMenu> optionsMenu;
    std::unique_ptr<QMRandomizationMenu> randomizationMenu;
    std::atomic<bool> nonRealtime{false};
    std::int32_t setupStage = -1;
    std::int64_t lastTimeInSamples = 0;
    bool wasPlaying = false;
    bool isAudioUnit = false, isAudioUnit3 = false, isAAX = false, isVST3 = false, isVST = false,
         isStandalone = false;
    std::vector<std::unique_ptr<QMParameter>> privateParameters;
    std::int32_t storedWindowWidth = 0, storedWindowHeight = 0;
    std::int32_t defaultWindowWidth = 0, defaultWindowHeight = 0;
    std::int32_t latencySamples = 0;
    std::unique_ptr<gam::Domain> hostDomain, oversampledDomain;
    double hostSampleRate = 44100.0;
    double oversampledRate = 44100.0;
    QMParameter* stateChangedParameter = nullptr;
    bool wantsStateChangedParameter = false;
    juce::PluginHostType hostType;
    std::atomic<bool> nksCallbacks{false};
    std::unique_ptr<QMInstrument> instrument;
    std::unique_ptr<QMTuningManager> tuningManager;
    std::atomic<int> onlineOversampling{1}, offlineOversampling{1};
    QMParameter* legatoParameter = nullptr;
    QMParameter* transposeParameter = nullptr;
    QMParameter* randomUnisonPhaseParameter = nullptr;
    QMParameter* legatoModulatorsParameter = nullptr;
    std::unique_ptr<ModulationManager> modulationManager;
    std::vector<EffectRow*> effectRows;
    ModulationInput modulationInput;
    bool measureCentroid = false, measureFlatness = false;
    std::unique_ptr<juce::XmlElement> effectClipboard;
    std::vector<std::unique_ptr<juce::XmlElement>> rowClipboard;

    // Transport read by updateTempo; tests may replace the source of the play head.
    float currentTempo() const noexcept { return tempo.load(); }

protected:
    // The instance's one seeding point; bound (BuildScope) wherever generators are built.
    gam::SeedSequence seeds;

public:
    // Open wherever this instance builds cores and generators, on the building thread: the cores follow
    // its host domain, never the process-wide master, and the generators take their seeds from its
    // sequence. Closes at destruction, or earlier by close(). The effect row opens one for each effect.
    class BuildScope
    {
    public:
        explicit BuildScope(QMPluginProcessor& owner) : domain(*owner.hostDomain), seeding(owner.seeds) {}
        void close() noexcept
        {
            seeding.close();
            domain.close();
        }

    private:
        gam::DomainScope domain;
        gam::SeedSequence::Scope seeding;
    };

protected:
    // Applies the gain ramp of the bypass machine: g0 + k (g1 - g0) / n over the block.
    static void applyGainRamp(juce::AudioBuffer<float>& buffer, float g0, float g1);
    void reportLatency(int samples);

private:
    juce::String getStateTagOrDefault() const;
    void finishRestore(QMPendingRestore& restore);
    void rebuildRowsFrom(const juce::XmlElement& state);
    void unfreezeAfterRestore();
    // A save right after a restore reads the restored rows: off the message thread it waits (bounded)
    // for the newest second stage; on it, or holding its lock, it runs that stage now.
    void settlePendingRestore();
    void setFreeze(bool frozen);
    void applyPendingGlobalSettings();

    std::atomic<float> tempo{120.0f};
    std::atomic<int> pendingRestores{0};
    std::atomic<int> statePulseHolds{0};
    std::mutex newestRestoreLock;
    std::shared_ptr<QMPendingRestore> newestRestore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMPluginProcessor)
};
