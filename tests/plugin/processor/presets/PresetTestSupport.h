/*
 * Stands in for the dialogs and files around a preset manager, so that its logic can be driven by
 * a test with no window open. A test queues its replies in the fake dialogs, calls the manager,
 * then reads back the recorded requests, the files passed to save and load, and the counters. The
 * manager under test owns its fake dialogs and keeps a plain pointer to them for the test's use.
 * The free functions prepare files on disk and turn a menu into text that can be compared in one
 * line.
 */
#pragma once

#include "processor/presets/QMPresetDialogs.h"
#include "processor/presets/QMPresetFolders.h"
#include "processor/presets/QMPresetManager.h"

#include <deque>
#include <vector>

// Answers the preset managers' choosers and questions from queues and records what was asked.
class FakePresetDialogs : public QMPresetDialogs
{
public:
    struct Request
    {
        juce::String title, message, pattern;
        juce::File folder;
        bool forSaving = false;
    };

    static Request request(const juce::String& title, const juce::String& message,
                           const juce::String& pattern = {}, const juce::File& folder = {},
                           bool forSaving = false)
    {
        Request r;
        r.title = title;
        r.message = message;
        r.pattern = pattern;
        r.folder = folder;
        r.forSaving = forSaving;
        return r;
    }

    // An empty file answers "Cancel".
    std::deque<juce::File> files;
    // With nothing queued the answer is false, so a question the test did not foresee is recorded
    // and declined.
    std::deque<bool> answers;
    std::vector<Request> choosers, questions, errors;

    void chooseFile(const juce::String& title, const juce::File& folder, const juce::String& pattern,
                    bool forSaving, std::function<void(const juce::File&)> onChosen) override
    {
        choosers.push_back(request(title, {}, pattern, folder, forSaving));
        const auto file = files.empty() ? juce::File() : files.front();
        // The reply leaves the queue before the callback runs, so a callback that opens another
        // chooser gets the next file. On cancel the callback is not called at all, unlike
        // askOkCancel, which reports false.
        if (!files.empty())
            files.pop_front();
        if (file != juce::File())
            onChosen(file);
    }

    void askOkCancel(const juce::String& title, const juce::String& message,
                     std::function<void(bool)> onAnswer) override
    {
        questions.push_back(request(title, message));
        const bool ok = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        onAnswer(ok);
    }

    void showError(const juce::String& title, const juce::String& message) override
    {
        errors.push_back(request(title, message));
    }
};

namespace presettest
{
// The per-process test home's "Rerazozed" folders, emptied so every test starts from nothing.
inline void clearPresetFolders()
{
    // The roots themselves go too, so a test has to make what it needs, for instance through
    // writeText, which creates the parent folder.
    QMPresetFolders::userRoot().deleteRecursively();
    QMPresetFolders::installedDataRoot().deleteRecursively();
}

inline juce::File writeText(const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText(text);
    return file;
}

// The items of a menu as "id:text" and sub-menus as "text[...]", in order.
inline juce::String describe(const juce::PopupMenu& menu)
{
    // Item 3 "Bass" followed by a sub-menu "Keys" holding item 4 "Soft" gives "3:Bass
    // Keys[4:Soft]".
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            parts.add(item.text + "[" + describe(*item.subMenu) + "]");
        else
            parts.add(juce::String(item.itemID) + ":" + item.text);
    }
    return parts.joinIntoString(" ");
}
} // namespace presettest

// A family whose presets are small XML files; loads and saves are recorded and can be made to fail.
class TestPresetManager : public QMPresetManager
{
public:
    TestPresetManager(const juce::File& factory, const juce::File& user, int offset = 0)
        : QMPresetManager(nullptr)
    {
        factoryRoot = factory;
        userRoot = user;
        menuIdOffset = offset;
        auto fake = std::make_unique<FakePresetDialogs>();
        // Taken before the move, which leaves the local pointer null.
        dialogs = fake.get();
        setDialogs(std::move(fake));
    }

    void setFolders() override
    {
        factoryFolder = factoryRoot;
        userFolder = userRoot;
    }

    juce::Result saveFile(const juce::File& file) override
    {
        // Noted before the failure check, so the list holds attempts, including those that wrote
        // nothing.
        saved.add(file);
        if (failSaves)
            return juce::Result::fail(failureReason);
        return file.replaceWithText("<TEST name=\"" + getCurrentName() + "\"/>")
                   ? juce::Result::ok()
                   : juce::Result::fail("not written");
    }

    bool loadFile(const juce::File& file) override
    {
        loaded.add(file);
        // Only the start of the text counts: a missing file reads as empty text and so fails to
        // load.
        return file.loadFileAsString().startsWith("<TEST");
    }

    void resetToDefaults() override { ++resets; }
    void randomize() override { ++randomizations; }
    void unlockAll() override { ++unlocks; }

    bool deletePresetFile(const juce::File& file) override
    {
        // When set to fail, the base class is not reached and the file stays on disk.
        return !failDeletes && QMPresetManager::deletePresetFile(file);
    }

    juce::File factoryRoot, userRoot;
    FakePresetDialogs* dialogs = nullptr;
    juce::Array<juce::File> saved, loaded;
    int resets = 0, randomizations = 0, unlocks = 0;
    bool failSaves = false, failDeletes = false;
    juce::String failureReason = "No space left on device";
};
