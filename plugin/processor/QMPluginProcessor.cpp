/*
 * Builds the plug-in's parameters, options, voices and editor, and keeps the oversampled domain,
 * the instrument and the host's rate in step. Construction makes only the stores, menus and preset
 * manager; initialise() must follow before there is an instrument to play. Rate changes come
 * together in updateOversampledRate, voice changes in setVoiceMode, and both tolerate a call made
 * before the instrument exists. Parameters sit in one list for lookup and randomising, while only
 * some of them are registered with the host.
 */
#include "processor/QMPluginProcessor.h"
#include "processor/MessageThreadHold.h"

#include "editor/QMOptionsMenu.h"
#include "editor/QMPluginEditor.h"
#include "editor/QMPluginEditorWindow.h"
#include "editor/QMRandomizationMenu.h"
#include "effects/EffectRow.h"
#include "gui/QMKeyboardManager.h"
#include "modulation/ModulationManager.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "modulation/modulators/MasterADSRModulator.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/options/QMComboBoxOption.h"
#include "processor/options/QMOptionsStore.h"
#include "processor/parameters/QMDummyParameter.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMParameterModulation.h"
#include "processor/parameters/QMTempoSync.h"
#include "processor/parameters/ZeziParameterList.h"
#include "synth/QMInstrument.h"
#include "synth/QMTuningManager.h"

QMPluginProcessor::QMPluginProcessor(const BusesProperties& buses, std::uint32_t startSeed)
    : juce::AudioProcessor(buses),
      // Rate 1 until the first prepare, as the cores had on the master domain before it was set.
      hostDomain(std::make_unique<gam::Domain>(1.0)),
      oversampledDomain(std::make_unique<gam::Domain>(44100.0)), seeds(startSeed)
{
    tempoSync = std::make_unique<QMTempoSync>();
    optionsStore = std::make_unique<QMOptionsStore>();
    optionsStore->onNotSaved = [this](const juce::String& message)
    {
        showOptionNotSaved(message);
    };
    // Built before the randomisation menu, which is handed a reference to it.
    optionsMenu = std::make_unique<QMOptionsMenu>(*this);
    {
        // Its depth parameter seeds a generator: from this instance's sequence.
        const BuildScope building(*this);
        randomizationMenu = std::make_unique<QMRandomizationMenu>(*optionsMenu);
    }
    createPresetManager();
    randomizationMenu->setColourScheme(&colourScheme);
}

QMPluginProcessor::~QMPluginProcessor()
{
    // The timer stops first, because its callback walks effectRows and modulationManager, which
    // are torn down next.
    stopTimer();
    rowClipboard.clear();
    effectClipboard.reset();
    effectRows.clear();
    modulationManager.reset();
    {
        // Voices go before the instrument that renders them.
        instrument.reset();
    }
    tuningManager.reset();
    privateParameters.clear();
    // Goes before optionsMenu, whose reference it was built with.
    randomizationMenu.reset();
    optionsMenu.reset();
    tempoSync.reset();
    editorComponent.reset();
    presetManager.reset();
    optionsStore.reset();
}

// The order matters: parameters come first, then the master envelope's binding to them, then the
// options, whose stored values supply the window size, and last the instrument and the editor
// component.
void QMPluginProcessor::initialise()
{
    optionsStore->createOptionsFile();
    nonRealtime = false;

    const auto wrapper = getWrapperTypeName(static_cast<int>(wrapperType));
    isAudioUnit = wrapper == "Audio Unit";
    isAudioUnit3 = wrapper == "Audio Unit 3";
    isAAX = wrapper == "AAX";
    isVST3 = wrapper == "VST3";
    isVST = wrapper == "VST";
    isStandalone = wrapper == "Standalone";

    // From here the setupStage test in pulseStateChangedParameter no longer blocks, though pulses
    // still do nothing until stateChangedParameter is set below.
    setupStage = 0;
    createMacroParameters(parameters);
    createParameters();

    // Automatable parameters are handed to the host, which also passes their ownership to
    // juce::AudioProcessor. The others go to privateParameters and stay out of the host's list,
    // yet remain in parameters, so key lookup and randomising still reach them.
    for (auto* p : parameters)
    {
        if (p->isAutomatable())
        {
            p->owner = this;
            addParameter(p);
        }
        else
            privateParameters.emplace_back(p);
    }

    // Makes its own addParameter calls, so it must stay behind the loop above: whatever it puts
    // into parameters would otherwise be registered twice.
    createInstrumentParameters();

    // Effect rows need the dummy parameter to tell the host of changes; a flag that was already
    // set is left as it is.
    if (!effectRows.empty())
        wantsStateChangedParameter = true;
    if (wantsStateChangedParameter)
    {
        auto* dummy = new QMDummyParameter();
        stateChangedParameter = dummy;
        addParameter(dummy);
    }

    if (modulationManager != nullptr)
    {
        modulationManager->setColourScheme(&colourScheme);
        modulationManager->makeFirstFrameMacro();
        // The envelope parameters exist now: the default row's master envelope edits them from here on.
        if (auto* master = modulationManager->getMasterAdsr())
            master->bindToProcessorParameters();
    }

    createOptions();
    createPluginOptions();

    // Read before write, or the defaults would replace the values stored in the file.
    optionsStore->readAllOptions();
    if (optionsStore->getOptionsFile() != nullptr)
        optionsStore->writeAllOptions();
    for (auto& option : optionsStore->getOptions())
    {
        // Hidden options stay in the store but get no menu entry.
        if (option->hidden != 0)
            continue;
        if (dynamic_cast<QMComboBoxOption*>(option.get()) != nullptr)
            optionsMenu->addComboBoxOption(option.get());
        else
            optionsMenu->addButtonOption(option.get());
    }

    // Clamped before truncation: a huge value in the options file must not overflow the size.
    const auto windowSize = [](const QMOption* o)
    {
        // A stored 250000 comes out as 100000, and a negative value as 0, which the test below
        // takes as no size to limit.
        return static_cast<std::int32_t>(juce::jlimit(0.0f, 100000.0f, o->getValue()));
    };
    if (auto* h = optionsStore->findOption("DefaultHeight"))
        defaultWindowHeight = windowSize(h);
    if (auto* w = optionsStore->findOption("DefaultWidth"))
        defaultWindowWidth = windowSize(w);
    // Limited only as a pair: with either side at zero, both are left as read.
    if (defaultWindowWidth > 0 && defaultWindowHeight > 0)
    {
        const auto size = limitWindowSize(defaultWindowWidth, defaultWindowHeight);
        defaultWindowWidth = size.x;
        defaultWindowHeight = size.y;
    }

    createInstrument();
    createEditorComponent();
}

void QMPluginProcessor::createOptions()
{
    optionsStore->createFrameworkOptions(!effectRows.empty());
}

void QMPluginProcessor::createInstrumentParameters()
{
    // The leading :: selects the free function; without it the name would resolve to this member.
    const auto created = ::createInstrumentParameters(parameters);
    legatoParameter = created.legato;
    transposeParameter = created.transpose;
    randomUnisonPhaseParameter = created.randomUnisonPhase;
    legatoModulatorsParameter = created.legatoModulators;
    // All four reach the host; only the two switches call the processor's change hook.
    randomUnisonPhaseParameter->owner = this;
    legatoModulatorsParameter->owner = this;
    for (auto* p : created.all())
        addParameter(p);
}

void QMPluginProcessor::createInstrument()
{
    tuningManager = std::make_unique<QMTuningManager>();
    // The instrument is emptied under its voice lock, then given four voices numbered 0 to 3.
    // setVoiceMode changes that number later.
    instrument = std::make_unique<QMInstrument>(*this);
    {
        const juce::ScopedLock sl(instrument->getVoiceLock());
        instrument->clearVoices();
    }
    const BuildScope scope(*this);
    for (int i = 0; i < 4; ++i)
        createVoice(i);
}

// Changes the number of voices and the legato mode between two flags that mark the change as under
// way. Without an instrument, or with a count below 1, it returns before raising either flag, so
// an ignored call leaves nothing to undo.
void QMPluginProcessor::setVoiceMode(int voiceCount, bool legato)
{
    if (instrument == nullptr || voiceCount < 1)
        return;
    // Voices added here are built as the first ones were.
    const BuildScope scope(*this);
    // Both flags go up before any voice is touched and come down after the last write; an early
    // return added in between would leave them raised.
    instrument->voiceChangeInProgress = true;
    modulationInput.voiceModeChanging = true;

    if (voiceCount != instrument->getNumVoices())
    {
        // Cleared before any voice is removed, so the modulation input does not keep a pointer to
        // one that reduceNumVoices takes away.
        modulationInput.mostRecentVoice = nullptr;
        instrument->turnOffAllVoices(false);
        // Going from 4 voices to 6 creates only numbers 4 and 5; the existing ones are kept.
        if (voiceCount < instrument->getNumVoices())
            instrument->reduceNumVoices(voiceCount);
        else
            for (int i = instrument->getNumVoices(); i < voiceCount; ++i)
                createVoice(i);
    }
    // Compared first, so repeating the current mode turns no voice off.
    if (legato != instrument->legatoMode.load())
    {
        instrument->legatoMode = legato;
        instrument->turnOffAllVoices(false);
    }
    // Every voice is numbered and given the mode again, new and old alike, so voiceIndex matches
    // its place after growing or shrinking. The lock is taken per voice and released between them.
    for (int i = 0; i < instrument->getNumVoices(); ++i)
    {
        const juce::ScopedLock sl(instrument->getVoiceLock());
        if (auto* v = dynamic_cast<QMInstrumentVoice*>(instrument->getVoice(i)))
        {
            v->voiceIndex = i;
            v->legato = legato;
        }
    }
    instrument->monophonic = voiceCount == 1;
    instrument->layerLegato = legato;

    instrument->voiceChangeInProgress = false;
    modulationInput.voiceModeChanging = false;
}

// Halves the factor until the oversampled rate is at most 384000 Hz. At 96000 Hz a factor of 8
// asks for 768000 and becomes 4, which is exactly 384000 and is kept. A factor of 2 or 3 that is
// still too high falls straight to 1.
int QMPluginProcessor::capOversamplingFactor(int factor) const
{
    if (factor < 2)
        return 1;
    while (factor * hostSampleRate > 384000.0)
    {
        if (factor < 4)
            return 1;
        factor /= 2;
    }
    return factor;
}

// Offline rendering and live playing have separate settings, chosen by the nonRealtime flag. At
// 192000 Hz a setting of 8 is over the limit, so 4 is passed on and comes back as 2.
int QMPluginProcessor::getOversamplingFactor() const
{
    const int factor = nonRealtime ? offlineOversampling.load() : onlineOversampling.load();
    if (factor <= 1)
        return 1;
    if (factor * hostSampleRate > 384000.0)
        return capOversamplingFactor(factor / 2);
    return factor;
}

// Brings the domain, the instrument and the keyboard to the current factor times the host rate. An
// unchanged rate costs one comparison. With mayWait false, a refused change returns before
// anything is stored.
void QMPluginProcessor::updateOversampledRate(bool mayWait)
{
    const double rate = getOversamplingFactor() * hostSampleRate;
    if (rate != oversampledRate)
    {
        // On the audio thread the change waits for a block in which no observer joins or leaves.
        if (mayWait)
            oversampledDomain->spu(rate);
        else if (!oversampledDomain->trySpu(rate))
            return;
        // Stored only once the domain has taken the rate, so after a refusal the comparison above
        // still differs and the next call tries again.
        oversampledRate = rate;
        if (instrument != nullptr)
            instrument->setPlaybackRate(rate);
        // Held on-screen notes would hang across the change; the keyboard lets them go on its own thread.
        if (modulationManager != nullptr)
            modulationManager->getKeyboardManager().requestRelease();
    }
}

// Passes true, so the call may block until the domain accepts the rate; it is not meant for the
// audio thread.
void QMPluginProcessor::setHostSampleRate(double rate)
{
    hostSampleRate = rate;
    updateOversampledRate(true);
}

void QMPluginProcessor::setNonRealtime(bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime(isNonRealtime);
    // The hooks run only on a real change, however often the host repeats the call. The flag is
    // written before them, so getOversamplingFactor already answers for the new mode inside a
    // hook.
    if (isNonRealtime != nonRealtime.load())
    {
        nonRealtime = isNonRealtime;
        if (isNonRealtime)
            enterNonRealtimeMode();
        else
            exitNonRealtimeMode();
    }
}

juce::AudioProcessorEditor* QMPluginProcessor::createEditor()
{
    // Each call makes a new window around the one editorComponent, which belongs to the processor
    // and outlasts the windows. By JUCE's convention the caller owns the window returned.
    return new QMPluginEditorWindow(*this, getPluginEditor());
}

// Null while editorComponent is empty or holds another kind of component.
QMPluginEditor* QMPluginProcessor::getPluginEditor() const
{
    return dynamic_cast<QMPluginEditor*>(editorComponent.get());
}

// Takes ownership and appends, so elements keep the order in which they were queued; null is
// ignored.
void QMPluginProcessor::queueEffectRowXml(std::unique_ptr<juce::XmlElement> element)
{
    if (element != nullptr)
        rowClipboard.push_back(std::move(element));
}

// Unlike the queue above, this holds a single element: a new one replaces the old, and null
// empties it.
void QMPluginProcessor::setPendingModulationXml(std::unique_ptr<juce::XmlElement> element)
{
    effectClipboard = std::move(element);
}

// initialise() compares these strings exactly to set its format flags, so changing a spelling here
// without changing it there leaves that flag false.
juce::String QMPluginProcessor::getWrapperTypeName(int wrapperType)
{
    // By JUCE's own wrapper kinds: this JUCE has no RTAS kind, so AAX is 5 and Standalone 6.
    switch (wrapperType)
    {
    case juce::AudioProcessor::wrapperType_Undefined:
        return "Undefined";
    case juce::AudioProcessor::wrapperType_VST:
        return "VST";
    case juce::AudioProcessor::wrapperType_VST3:
        return "VST3";
    case juce::AudioProcessor::wrapperType_AudioUnit:
        return "Audio Unit";
    case juce::AudioProcessor::wrapperType_AudioUnitv3:
        return "Audio Unit 3";
    case juce::AudioProcessor::wrapperType_AAX:
        return "AAX";
    case juce::AudioProcessor::wrapperType_Standalone:
        return "Standalone";
    case juce::AudioProcessor::wrapperType_Unity:
        return "Unity";
    default:
        return "Unknown";
    }
}

// Lower case with each space made an underscore, as "My Synth" would become "my_synth".
juce::String QMPluginProcessor::getProductUrlSlug()
{
    return juce::String("Rerazozed ZEZI").toLowerCase().replaceCharacter(' ', '_');
}

void QMPluginProcessor::setComboBoxItemText(int listIndex, int itemIndex, const juce::String& text)
{
    // An index that leads to another kind of parameter fails the cast, and the call does nothing.
    if (auto* combo = dynamic_cast<QMParameterComboBox*>(getParameterByIndex(listIndex)))
        combo->setItemText(itemIndex, text);
}

void QMPluginProcessor::pulseStateChangedParameter()
{
    // Silent before setup has begun, without the dummy parameter, and while any hold is counted in
    // statePulseHolds.
    if (setupStage < 0 || stateChangedParameter == nullptr || statePulseHolds.load() > 0)
        return;
    // Inside a gesture: hosts take an edit only between its begin and its end.
    stateChangedParameter->beginChangeGesture();
    // Up to 1 and back to 0, so the parameter rests at 0 and the next pulse is again a visible
    // change.
    stateChangedParameter->setValue(1.0f);
    stateChangedParameter->sendValueChangedMessageToListeners(1.0f);
    stateChangedParameter->setValue(0.0f);
    stateChangedParameter->sendValueChangedMessageToListeners(0.0f);
    stateChangedParameter->endChangeGesture();
}

void QMPluginProcessor::createPresetManager()
{
    presetManager = std::make_unique<QMPluginPresetManager>(*this);
}

// Makes the stored size the default and saves it under the same two option keys that initialise()
// reads. Each option is looked up on its own, so a missing one does not stop the other from being
// saved.
void QMPluginProcessor::applyStoredWindowSize()
{
    defaultWindowWidth = storedWindowWidth;
    defaultWindowHeight = storedWindowHeight;
    if (auto* w = optionsStore->findOption("DefaultWidth"))
    {
        w->setValue(static_cast<float>(defaultWindowWidth));
        optionsStore->saveOption(*w);
    }
    if (auto* h = optionsStore->findOption("DefaultHeight"))
    {
        h->setValue(static_cast<float>(defaultWindowHeight));
        optionsStore->saveOption(*h);
    }
}

juce::Point<std::int32_t> QMPluginProcessor::limitWindowSize(std::int32_t width, std::int32_t height)
{
    // The displays belong to the message thread; a host thread that does not hold it leaves the display's
    // bound to the window, which applies it again before its first size.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    // Without access to the displays, each side is only held between 1 and maxWindowSize, so a
    // zero or negative size becomes 1.
    if (messages == nullptr ||
        !(messages->isThisTheMessageThread() || messages->currentThreadHasLockedMessageManager()))
        return {juce::jlimit(1, maxWindowSize, width), juce::jlimit(1, maxWindowSize, height)};
    return QMPluginEditorWindow::limitSize({width, height}, {}, maxWindowSize);
}

void QMPluginProcessor::randomizeParameters()
{
    // Both are statics of QMParameter rather than values of this processor, so they are set from
    // this instance's menu ahead of every pass.
    QMParameter::driftPrevention = randomizationMenu->isDriftPreventionEnabled();
    QMParameter::randomizationDepth = randomizationMenu->getDepth();
    // Covers the whole parameters list, including entries the host does not see.
    if (randomizationMenu->isMainControlsEnabled())
        for (auto* p : parameters)
            p->randomize();
    for (size_t i = 0; i < effectRows.size(); ++i)
        if (randomizationMenu->isEffectRowEnabled(static_cast<int>(i)))
            effectRows[i]->randomizeAll();
    if (randomizationMenu->isModulationRowEnabled() && modulationManager != nullptr)
        modulationManager->randomize();
    randomizeExtra();
}

void QMPluginProcessor::timerCallback()
{
    // Noted first, so a MessageThreadHold taken further down this callback does nothing instead of
    // waiting for its own thread.
    MessageThreadHold::noteDispatchingThread();
    for (auto* row : effectRows)
        row->collectRetired();
    if (modulationManager != nullptr)
    {
        modulationManager->collectRetiredSources();
        // A tuning master connects and leaves on its own, and "EnableMTS" may change at any time.
        modulationManager->getGlobalSettings().showTuningName();
    }
}

void QMPluginProcessor::readOption(QMOption* option)
{
    // Null is accepted here and in saveOption, so the result of findOption can be passed in
    // without a check.
    if (option != nullptr)
        optionsStore->readOption(*option);
}

void QMPluginProcessor::saveOption(QMOption* option)
{
    if (option != nullptr)
        optionsStore->saveOption(*option);
}

void QMPluginProcessor::showOptionNotSaved(const juce::String& message)
{
    // The instance's own alerts, standing on its editor and going with it.
    const juce::WeakReference<QMPresetManager> manager(presetManager.get());
    // Captures copies, since the queued call runs after this function has returned. If the preset
    // manager has gone by then, the weak reference reads null and the alert is dropped.
    const auto show = [manager, message]
    {
        if (auto* m = manager.get())
            m->getDialogs().showError(QMOptionsStore::notSavedTitle, message);
    };
    // Alerts belong to the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        show();
    else
        juce::MessageManager::callAsync(show);
}

QMOption* QMPluginProcessor::findOption(const juce::String& key) const
{
    return optionsStore->findOption(key);
}

// A linear search by exact key: should two parameters share one, the earlier in the list is
// returned. An unknown key gives null, which callers must check.
QMParameter* QMPluginProcessor::findParameterByXmlKey(const juce::String& key) const
{
    for (auto* p : parameters)
        if (p->xmlKey == key)
            return p;
    return nullptr;
}
