#include "modulation/modulators/MasterADSRModulator.h"

#include "dsp/utilities/QMADSR.h"
#include "dsp/utilities/QMInterpolatorLinear.h"
#include "gui/controls/QMLockIndicator.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMValueMaps.h"

#include <algorithm>
#include <vector>

namespace
{
const char* const depthHelp =
    "Depth: Sets the envelope velocity depth. Sets the amount that the envelope scales the note's midi "
    "velocity. At 0% the envelope will have no effect. At 100% the envelope will scale the midi velocity "
    "one-to-one.";

bool isLockedOrSaved(const QMParameter* p)
{
    return p != nullptr && (p->locked || p->lockedInState);
}
} // namespace

MasterADSRModulator::MasterADSRModulator(ModulationManager& m, ModulationComponent* f) : ADSRModulator(m, f)
{
    auto depth = std::make_unique<QMParameter>("Depth", 0.5f, mapPercent, unmapPercent, "%", "Depth");
    depthSlider = std::make_unique<ModulationSlider>("DEPTH", depth.release(), this, &getManager(), false);
    depthSlider->setHelpText(TRANS(depthHelp));
    auto* releaseSlider = getStageSlider(3);
    depthSlider->setTopLeftPosition(releaseSlider->getRight(), sliderY);
    addAndMakeVisible(*depthSlider);

    // Made after the processor's set-up has begun (a reset, restore or preset load): the processor's
    // envelope parameters are the ones edited.
    if (getManager().getProcessor().setupStage >= 0)
        bindToProcessorParameters();

    // The stage and duration knobs talk to their parameters as a host control does.
    for (auto* slider : sliders)
        if (slider != amplitudeSlider.get() && slider != depthSlider.get())
            slider->directHostParameter = true;

    id = "masteradsr";
    name = "Master ADSR";

    // Without its trigger the places the envelope type gives leave the AMP knob under the display: the
    // panel takes the row's own layout instead, display first, then AMP and the stage knobs.
    getTrigger()->setVisible(false);
    setMinimised(false, true);
    finishPanel(depthSlider->getRight());
}

MasterADSRModulator::~MasterADSRModulator()
{
    // The processor's parameters outlive this panel: they keep their pins, and forget its knobs.
    if (ownParameters)
        return;
    for (int i = 0; i < 4; ++i)
        if (auto* slider = getStageSlider(i))
            if (auto* p = slider->getParameter(); p != nullptr && p->attachedControl == slider->knob.get())
                p->attachedControl = nullptr;
}

void MasterADSRModulator::bindToProcessorParameters()
{
    if (!ownParameters)
        return;
    auto& processor = getManager().getProcessor();
    std::array<QMParameter*, numParameters> shared{};
    for (int i = 0; i < numParameters; ++i)
    {
        shared[(size_t)i] = processor.getParameterByIndex(firstProcessorParameter + i);
        if (shared[(size_t)i] == nullptr)
            return;
    }

    // Binding moves only the knobs: the processor's values are a state's or the host's, and a host thread
    // may set them meanwhile.
    bindParameters(shared);
    ownParameters = false;

    for (int i = 0; i < numParameters; ++i)
        if (auto* pin = dynamic_cast<PinComponent*>(shared[(size_t)i]->getModulationPin()))
            getManager().addPinIfAbsent(pin);
    for (int i = 0; i < 4; ++i)
        if (auto* slider = getStageSlider(i))
            if (auto* p = slider->getParameter())
                for (int k = 0; k < numParameters; ++k)
                    if (shared[(size_t)k] == p)
                        slider->knob->parameterIndex = firstProcessorParameter + k;
}

float MasterADSRModulator::applyToVoiceEnvelope(QMADSR& voiceEnvelope,
                                                QMInterpolatorLinear& voiceSustain) const noexcept
{
    auto value = [this](int i)
    {
        const auto* p = parameters[(size_t)i];
        return p != nullptr ? p->getModulatedValue() : 0.0f;
    };
    voiceEnvelope.setAttackTime(value(attackIndex));
    voiceEnvelope.setDecayTime(value(decayIndex));
    voiceEnvelope.setReleaseTime(value(releaseIndex));
    voiceSustain.setTarget(value(sustainIndex));
    voiceEnvelope.setAttackCurve(value(attackCurveIndex));
    voiceEnvelope.setDecayCurve(-value(decayCurveIndex));
    voiceEnvelope.setReleaseCurve(-value(releaseCurveIndex));
    const auto* depth = depthSlider != nullptr ? depthSlider->getParameter() : nullptr;
    return depth != nullptr ? juce::jlimit(0.0f, 1.0f, depth->getModulatedNormalisedValue()) : 1.0f;
}

void MasterADSRModulator::readFromXml(juce::XmlElement& element)
{
    if (ownParameters)
    {
        ADSRModulator::readFromXml(element);
        return;
    }
    // Bound to the processor's envelope parameters, whose values and locks come with the processor's own
    // state (and may have changed since on a host thread): the frame's saved copies of them are skipped.
    juce::XmlElement reduced(element);
    auto dropEntries = [this](juce::XmlElement* list)
    {
        if (list == nullptr)
            return;
        for (auto* p : parameters)
            if (p != nullptr)
                while (auto* entry = list->getChildByAttribute("name", p->xmlKey))
                    list->removeChildElement(entry, true);
    };
    dropEntries(reduced.getChildByName("adsrParams"));
    dropEntries(reduced.getChildByName("sliders"));
    ADSRModulator::readFromXml(reduced);
    for (auto* slider : sliders)
        if (slider != amplitudeSlider.get() && slider != depthSlider.get())
            slider->showParameterValue();
}

void MasterADSRModulator::resetToDefaults()
{
    // The base reset does not consult locks: the locked shared sliders sit out of the list meanwhile.
    std::vector<std::pair<int, ModulationSlider*>> held;
    if (!ownParameters)
        for (int i = sliders.size(); --i >= 0;)
            if (auto* slider = sliders[i];
                slider != amplitudeSlider.get() && slider != depthSlider.get() &&
                slider->directHostParameter && slider->getParameter() != nullptr &&
                slider->getParameter()->isLocked() &&
                std::find(parameters.begin(), parameters.end(), slider->getParameter()) != parameters.end())
            {
                held.emplace_back(i, slider);
                sliders.remove(i);
            }
    ADSRModulator::resetToDefaults();
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        sliders.insert(it->first, it->second);
}

QMParameter* MasterADSRModulator::hostParameterOf(juce::Slider* knob) const
{
    for (auto* slider : sliders)
        if (slider != amplitudeSlider.get() && slider != depthSlider.get() && slider->knob.get() == knob)
            return slider->getParameter();
    return nullptr;
}

void MasterADSRModulator::sliderDragStarted(juce::Slider* knob)
{
    if (auto* p = hostParameterOf(knob); p != nullptr && p->isAutomatable())
        p->beginChangeGesture();
}

void MasterADSRModulator::sliderDragEnded(juce::Slider* knob)
{
    if (auto* p = hostParameterOf(knob); p != nullptr && p->isAutomatable())
        p->endChangeGesture();
}

void MasterADSRModulator::refreshControls()
{
    ADSRModulator::refreshControls();
    for (int i = 0; i < sliders.size() && i < (int)lastLockState.size(); ++i)
    {
        auto* slider = sliders[i];
        if (slider == amplitudeSlider.get() || slider == depthSlider.get())
            continue;
        const bool lockedNow = isLockedOrSaved(slider->getParameter());
        if (lockedNow != lastLockState[(size_t)i])
        {
            lastLockState[(size_t)i] = lockedNow;
            slider->knob->lockIndicator->repaint();
        }
    }
}
