#include "editor/QMPluginEditorWindow.h"

#include "processor/QMPluginProcessor.h"

QMPluginEditorWindow::QMPluginEditorWindow(QMPluginProcessor& p, juce::Component* component)
    : juce::AudioProcessorEditor(p), processor(p), editorComponent(component)
{
    int w = 1200, h = 800;
    if (component != nullptr)
    {
        w = component->getWidth();
        h = component->getHeight();
        addAndMakeVisible(component);
    }
    if (processor.storedWindowWidth > 0 && processor.storedWindowHeight > 0)
    {
        w = processor.storedWindowWidth;
        h = processor.storedWindowHeight;
    }
    setSize(w, h);
}

QMPluginEditorWindow::~QMPluginEditorWindow()
{
    if (auto* c = editorComponent.getComponent())
        removeChildComponent(c);
}

void QMPluginEditorWindow::resized()
{
    if (auto* c = editorComponent.getComponent())
        c->setBounds(getLocalBounds());
}
