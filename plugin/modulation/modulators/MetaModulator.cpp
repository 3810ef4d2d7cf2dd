/*
 * Publishes the amplitude knob's modulated parameter value as the modulator's output, for the
 * single mono value and for each voice asked about, with no processing in between. The constructor
 * only passes texts and a picture to setIdentity, which a derived kind can call again afterwards
 * to replace them.
 */
#include "modulation/modulators/MetaModulator.h"

#include "modulation/ModulationSlider.h"
#include "modulation/modulators/RingIcon.h"

#include <cstring>

namespace
{
constexpr int numRings = 5;

const char* const metaHelp =
    "Meta: A manual control knob that sends one value to many parameters with a single gesture. Patch "
    "several modulators into the amplitude knob's input and it becomes a summing modulation bus.";

// A white disc with a knob drawn on it.
const char* const iconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44">)"
    R"(<circle cx="22" cy="22" r="21" fill="#ffffff"/>)"
    R"(<circle cx="22" cy="22" r="11" fill="none" stroke="#000000" stroke-width="2.5"/>)"
    R"(<path d="M22 22 L29 14" stroke="#000000" stroke-width="2.5" )"
    R"(stroke-linecap="round"/></svg>)";
} // namespace

MetaModulator::MetaModulator(ModulationManager& manager, ModulationComponent* frame)
    : Modulator(manager, frame)
{
    setIdentity("metamod", "Meta", metaHelp, iconSvg);
}

void MetaModulator::setIdentity(const juce::String& newId, const juce::String& newName,
                                const juce::String& help, const char* iconSvgText)
{
    id = newId;
    name = newName;
    helpText = TRANS(help);
    // The picture's length is measured with strlen, so the text must be null-terminated.
    icon = juce::Drawable::createFromImageData(iconSvgText, std::strlen(iconSvgText));
    setMinimised(false, true);
    applyColours();
}

float MetaModulator::getNextValue(QMVoiceRecord&)
{
    return value = amplitudeSlider->getParameter()->getModulatedValue();
}

// Stores its result in the same value member that getNextValue writes, so after a voice pass that
// member holds the last voice's number.
float MetaModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    return value = amplitudeSlider->getParameter()->getModulatedValueForVoice(voice);
}

juce::Image MetaModulator::createIcon(juce::Colour colour)
{
    return RingIcon::draw(colour, numRings);
}
