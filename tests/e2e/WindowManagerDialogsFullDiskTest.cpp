// An effect's preset replaced from its frame's menu, as a musician does, where the disk has run out of
// room: the preset stays byte for byte and the alert says that it was not saved, and why.
#include "WindowManagerDialogs.h"

namespace zezi::e2e
{
TEST_F(WindowManagerEditorDialogs, AnEffectPresetReplacedOnAFullDiskStaysAndTheAlertSaysWhy)
{
    const auto effects = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                             .getChildFile("Rerazozed/Effects");
    effects.deleteRecursively();
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    const auto saveAs = [this](const char* name)
    {
        const auto dialog = openFromEffectMenu(2, saveAsTitle);
        ASSERT_TRUE(dialog.has_value()) << "Save Preset As did not open";
        ASSERT_TRUE(typeLine(name));
        ASSERT_TRUE(goneWithin(saveAsTitle));
    };

    // Saved once with room to spare.
    saveAs("Owl");
    ASSERT_FALSE(HasFatalFailure());
    juce::Array<juce::File> saved;
    for (int waited = 0; waited < 3000 && saved.isEmpty(); waited += 100)
    {
        MessagePump::runFor(100);
        saved = effects.findChildFiles(juce::File::findFiles, true, "Owl.qmep");
    }
    ASSERT_EQ(saved.size(), 1);
    const auto file = saved[0];
    juce::MemoryBlock kept;
    ASSERT_TRUE(file.loadFileAsData(kept));

    for (const long long freeBytes : {64LL, 0LL})
    {
        SCOPED_TRACE(std::to_string(freeBytes) + " bytes free");
        const zezi::files::FullDisk full(effects, freeBytes);
        saveAs("Owl");
        ASSERT_FALSE(HasFatalFailure());
        const auto question = shownWindow("Replace Preset?");
        ASSERT_TRUE(question.has_value()) << "no question before replacing";
        ASSERT_TRUE(pressKeysIn(question->handle, {"Return"}));

        if (!expectSaveRefused(file, kept))
            break;
    }
    effects.deleteRecursively();
}
} // namespace zezi::e2e
