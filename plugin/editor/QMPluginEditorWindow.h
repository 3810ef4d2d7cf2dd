#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QMPluginProcessor;

// The window the host owns: it shows the processor's kept editor component and never deletes it.
class QMPluginEditorWindow : public juce::AudioProcessorEditor
{
public:
    QMPluginEditorWindow(QMPluginProcessor& processor, juce::Component* editorComponent);
    ~QMPluginEditorWindow() override;

    void resized() override;
    juce::Component* getEditorComponent() const { return editorComponent.getComponent(); }

private:
    QMPluginProcessor& processor;
    juce::Component::SafePointer<juce::Component> editorComponent;
};
