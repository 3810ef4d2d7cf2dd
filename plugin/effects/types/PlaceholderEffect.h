#pragma once

#include "effects/Effect.h"

#include <memory>

// Stands in for a type whose effect is not built yet: passes its input through, shows the type's title,
// and writes back the element it was given under the type's own id, so nothing saved is lost.
class PlaceholderEffect : public Effect
{
public:
    PlaceholderEffect(EffectRow* row, EffectComponent* frame, int typeNumber);

    int getTypeNumber() const noexcept { return typeNumber; }

    void writeToXml(juce::XmlElement& element) override;
    void readFromXml(juce::XmlElement& element) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return input; }
    float processMonoSample(float input) override { return input; }

private:
    int typeNumber;
    std::unique_ptr<juce::XmlElement> given;
};
