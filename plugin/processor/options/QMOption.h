#pragma once

// One user preference that outlives a single plug-in instance. The processor keeps its options in a
// QMOptionsStore, which owns them, reads them from the options file at start-up and writes them back.
// The value is atomic because the audio thread reads some options (EnableMTS) while the options menu
// writes them on the message thread.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

class QMOption
{
public:
    QMOption() = default;
    virtual ~QMOption() = default;

    void setKey(const juce::String& newKey) { key = newKey; }
    void setTitle(const juce::String& newTitle) { title = newTitle; }
    void setDescription(const juce::String& newDescription) { description = newDescription; }

    const juce::String& getKey() const noexcept { return key; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getDescription() const noexcept { return description; }

    float getValue() const noexcept { return value.load(); }
    void setValue(float newValue) noexcept { value.store(newValue); }

    juce::String key{"optionundefined"};
    juce::String title{"Undefined Option"};
    juce::String description{"This option is undefined"};
    std::atomic<float> value{0.0f};
    float defaultValue = 0.0f;
    std::uint8_t perInstance = 0;
    std::uint8_t hidden = 0;

protected:
    // The concrete options set everything at once right after construction.
    void define(const char* newKey, const char* newTitle, const char* newDescription, float initialValue,
                bool isPerInstance, bool isHidden);

private:
    JUCE_DECLARE_NON_COPYABLE(QMOption)
};
