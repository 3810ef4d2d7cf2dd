#pragma once

#include "processor/QMPluginPresetManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"

#include <gtest/gtest.h>

#include <memory>

// A processor whose user preset folder holds the files a test writes; the folder is emptied around it.
class PresetFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedDepth = QMParameter::randomizationDepth;
        sharedDrift = QMParameter::driftPrevention;
        processor = std::make_unique<ZeziAudioProcessor>();
        manager = processor->presetManager.get();
        manager->userFolder.deleteRecursively();
        manager->userFolder.createDirectory();
    }

    void TearDown() override
    {
        manager->userFolder.deleteRecursively();
        processor.reset();
        // A randomisation (the dice) leaves the parameters' shared settings changed.
        QMParameter::randomizationDepth = sharedDepth;
        QMParameter::driftPrevention = sharedDrift;
    }

    juce::File writePreset(const juce::String& fileName, const juce::String& text)
    {
        auto file = manager->userFolder.getChildFile(fileName);
        file.replaceWithText(text);
        manager->rescan();
        return file;
    }

    // A preset the processor can load: its own state.
    juce::File writeStatePreset(const juce::String& fileName)
    {
        auto file = manager->userFolder.getChildFile(fileName);
        processor->saveStateFile(file);
        manager->rescan();
        return file;
    }

    static juce::String presetText(const juce::String& meta = {})
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZARNSETTINGS version=\"1.3.0\" cutoff=\"0.5\">\n"
               "  <Other keep=\"yes\"/>\n" +
               meta + "</ZARNSETTINGS>\n";
    }

    std::unique_ptr<ZeziAudioProcessor> processor;
    QMPresetManager* manager = nullptr;
    float sharedDepth = 0.0f;
    bool sharedDrift = false;
};
