# Debian's JUCE 7.0.5 with seventeen mends, as a package of its own in the build folder.
#
# The package is a tree of symbolic links into the installed modules; only the files that carry a mend
# are real files, written here from the installed ones. Our JUCE libraries are built from it, and so is
# the validator that scripts/validate builds beside the project, so both sides of a test run carry the
# same mends. Configuring stops with a message when the installed JUCE no longer reads as expected.
#
# 1. MessageManager::Lock (juce_events): a thread that gains the lock returns as soon as it sees the
#    message thread's flag, while the message thread may still be inside the signal of the lock's
#    event. When the lock then goes out of scope, the message thread signals a destroyed event: a host
#    thread waiting on the next lock hangs, or the process aborts. The mend waits for the message
#    thread to leave the lock's callback (the critical section it holds there) before returning.
# 2. The VST3 wrapper's edit controller keeps a copy of every parameter value and hands a value the
#    host sets on it to the processor only when it differs from that copy. Values the host sends
#    through process() reach the processor without updating the copy, so a later set of the value the
#    copy happens to hold was dropped: the processor kept the value from process() and saved it in its
#    state, while the host read back the one it had set. The mend hands such a value on as well (while
#    not playing, as for any other set), which does nothing when the processor already holds it.
# 3. The VST 2 wrapper hands every parameter change to the host as an automate call, the ones a chunk
#    restore makes as well: hosts take those for the user's edits outside any gesture (and may record
#    them). The mend keeps the changes the restoring thread makes during setChunk from the host, as the
#    VST3 wrapper does while it sets a state.
# 4. When a window loses the keyboard focus, its peer remembers the component that had it and gives
#    it the focus back when the window gains it again. A click into a window that is not focused makes
#    the clicked component grab the focus, which focuses the window; the window's focus-in event can
#    arrive only after later events of the click, a double click that opened a text editor, say. The
#    peer then handed the focus back to the component it remembered, without telling the editor, whose
#    caret still blinked while the keys typed went elsewhere. The mend leaves the focus with a
#    component of the window that took it since the window lost it.
# 5. Every window on Linux runs a display timer at the display's rate (100 Hz where the display gives
#    none) for as long as it exists, though it draws only when a repaint was asked for: an idle window
#    woke its process a hundred times a second, and a window repainted 30 times a second woke it 100
#    times. The mend lets that timer rest once nothing is to be drawn and nobody listens for the display's
#    refresh (a paint still in flight completes through the window's events); a repaint request, an
#    exposure or a new listener starts it again. A window whose owner flushes its repaints
#    (performAnyPendingRepaintsNow) draws at once and rests the same way, so a display that flushes what
#    its own timer asked for wakes the process once per frame. The back buffer is still released 3 s
#    after its last use, by a timer of its own.
# 6. The VST3 wrapper's edit controller marks a state restore with a plain flag, set on the host's thread
#    and read by the plug-in's message thread (a thread of its own when the host lends no run loop) to
#    keep the plug-in's own changes during the restore from the host: a data race. The mend makes the
#    flag atomic.
# 7. ChildProcess (which the desktop uses to ask for the system's dark mode) builds the new program's
#    argument list in the forked child. A fork of a threaded process may leave the allocator locked by a
#    thread that no longer exists in the child, which then never gets to exec: under the sanitizers'
#    allocators the child spins for ever. The mend builds the list before the fork.
# 8. The VST 2 wrapper writes a channel's labels into the host's pin properties one byte past each field
#    (the label's limit plus one), which runs off the end of the structure where it has no spare room
#    after its short label. The mend writes at most each field's size, its terminating zero included.
# 9. The VST3 wrapper learns whether the host's transport plays from each process call, and while it
#    plays, a value the host sets on the edit controller reaches the processor only through the next
#    process call. When the host stopped processing, the last call's "playing" stayed: a value set then
#    was missing from the state the host saved before processing again. The mend clears it when
#    processing stops.
# 10. A window on Linux draws each batch of repaints into a back buffer whose corner is the batch's top
#    left, so a component lands at other buffer coordinates in every batch. The renderer does not draw a
#    path alike at every position (a pin's small disc came out with other edge pixels), so what a partial
#    repaint drew differed from a whole repaint. The mend keeps the buffer at the window's own
#    coordinates, as large as a whole repaint makes it: every paint puts a component at the same place.
# 11. The renderer builds a path's edge table within the clip's bounds and stops an edge right of them
#    1/256 of a pixel short of the right edge (the left one is kept), so a fill cut there covers its last
#    column a shade less: a panel under a knob's repaint came out a level off in the knob's last column.
#    The mend stops such an edge at the right edge itself, as the table's own clipping to a rectangle does.
# 12. Destroying a window (a menu or a tooltip closing) exposes what it covered, but the XSync that follows
#    the destruction reads those exposures into Xlib's queue, where the connection no longer announces
#    them: they waited for the next event to reach the window. A menu closed by a click on another window
#    left its picture on the editor until the pointer passed over it. The mend hands the queued exposures
#    of every window to it from the message loop.
# 13. The VST 2 wrapper keeps the host's bypass (effSetBypass) in a plain flag, set on the host's thread
#    and read by the process call on the audio thread: a data race, as hosts bypass while audio runs.
#    The mend makes the flag atomic.
# 14. Events reach a window only when the connection to the display announces them, but every request
#    that waits for a reply reads what has arrived meanwhile into Xlib's queue, where the connection no
#    longer announces it. A dialog that a window manager framed closes after the destruction's own
#    XSync (mend 12), so what its frame uncovered came in later, was read in by a reply waited for in a
#    timer or an async callback, and stayed there: the dialog's picture stayed on the editor until the
#    pointer moved. The mend hands the queued events to their windows after every batch of messages
#    the message loop runs, for every window alike (dialogs, alerts, menus, tooltips, file choosers).
# 15. The VST3 wrapper's edit controller asks the host to read the parameters again (restartComponent) from
#    inside setComponentState, then answers the SDK's kNotImplemented although it took the values. A host
#    that holds a lock while it hands over a state, and takes that lock to handle a restart, waits on itself
#    for good (Ardour 7.3 loading its own preset without the editor open); a host that reads the values
#    after a load only when the controller says it took the state kept its old ones until that restart,
#    which then showed it the loaded values as changes no load made (Ardour 7.3 marked its own preset
#    modified). The mend answers kResultOk and asks for no restart from inside: the host that sets a state
#    reads the values itself. A restart the plug-in asks for while its component takes a state (setState)
#    reached the host from inside that call as well when it runs on the message thread. When the state call
#    runs on the message thread (the host's own thread, once it lent its run loop), the mend hands such
#    restarts, and a notice of the new values for hosts that do not read them again, to the host from the
#    message loop after the outermost call has returned, taking the handler with a reference under a lock
#    that changing the handler and terminate() take as well: a host that lets its handler go or terminates
#    drops what it has not heard yet, and one that removes the editor, taking its run loop back, hears it at
#    once on its own thread. A state call on another thread holds nothing back: only the plug-in's own
#    thread could deliver later, and a host that queues a restart from there (as JUCE's hosting does) may
#    run it after it has deleted the instance.
# 16. The VST3 wrapper attaches the module's event sources (the display connection, the message queue)
#    to the host's run loop, which it counts once for each open view: hosts hand the same run loop to
#    every view. When a view closed, the wrapper erased every count of that loop, not one, and so
#    detached the module from the host while another instance's view stayed open: that view took no
#    more clicks, keys or repaints. The mend erases the closing view's count alone.
# 17. A file stream records a failure only when a write returns -1, so a write the system cut short (a disk
#    with less room than the bytes, a limit on a file's size) passed for done: a file smaller than the
#    stream's buffer, which goes to the disk in one write at flush(), lost its end while the stream's
#    status stayed ok. XmlElement::writeTo and PropertiesFile::save then renamed the cut temporary file over
#    the old one (the standalone program's settings came out 4 or 8 KB long and did not parse: the user's
#    patch and audio set-up were gone), and File::replaceWithData and replaceWithText, like a binary
#    PropertiesFile, renamed theirs whatever their writes gave. The mend carries a short or interrupted
#    write on with the rest and fails the stream with the system's reason when a write cannot finish;
#    File::appendData and appendText flush (to the disk, as flush() does here) and say whether every byte
#    went, and each writer that replaces a file through a temporary one keeps the old file unless every
#    byte of the new one reached the disk. A PropertiesFile that could not save (the standalone program's
#    settings, saved as it quits) says so on the log, the error output unless a logger is set, with the
#    system's reason.

# Mirrors `source` into `target` with symbolic links, except along the way to the file `path`
# (relative to `source`): the folders on that way are real, and the file is left for the caller.
function(zezi_mirror_except source target path)
    if(IS_SYMLINK "${target}")
        file(REMOVE "${target}")
    endif()
    file(MAKE_DIRECTORY "${target}")
    string(FIND "${path}" "/" slash)
    if(slash EQUAL -1)
        set(head "${path}")
        set(rest "")
    else()
        string(SUBSTRING "${path}" 0 ${slash} head)
        math(EXPR after "${slash} + 1")
        string(SUBSTRING "${path}" ${after} -1 rest)
    endif()
    file(GLOB entries RELATIVE "${source}" "${source}/*")
    foreach(entry IN LISTS entries)
        if(entry STREQUAL head)
            if(NOT rest STREQUAL "")
                zezi_mirror_except("${source}/${entry}" "${target}/${entry}" "${rest}")
            endif()
        elseif(NOT EXISTS "${target}/${entry}" AND NOT IS_SYMLINK "${target}/${entry}")
            file(CREATE_LINK "${source}/${entry}" "${target}/${entry}" SYMBOLIC)
        endif()
    endforeach()
endfunction()

# Sets `out` to where the single occurrence of `needle` in `text` starts; stops when there is none or more.
function(zezi_find_once text needle out)
    string(FIND "${text}" "${needle}" first)
    string(FIND "${text}" "${needle}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE changed where a mend goes (\"${needle}\"): update ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    set(${out} ${first} PARENT_SCOPE)
endfunction()

# Inserts `addition` into `text` right after the single occurrence of `anchor`.
function(zezi_insert_after text anchor addition out)
    zezi_replace_once("${text}" "${anchor}" "${anchor}${addition}" result)
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Replaces the single occurrence of `old` in `text` with `new`.
function(zezi_replace_once text old new out)
    zezi_find_once("${text}" "${old}" first)
    string(LENGTH "${old}" length)
    math(EXPR after "${first} + ${length}")
    string(SUBSTRING "${text}" 0 ${first} head)
    string(SUBSTRING "${text}" ${after} -1 tail)
    set(${out} "${head}${new}${tail}" PARENT_SCOPE)
endfunction()

# Reads an installed module file with its line ends as LF.
function(zezi_read_installed modules path out)
    file(READ "${modules}/${path}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes `text` as the file `path` of the mirrored modules (unchanged files are not touched, so they
# are not compiled again).
function(zezi_write_mended modules path text)
    # Another mend's mirror of the same folder may have linked this file.
    if(IS_SYMLINK "${modules}/${path}")
        file(REMOVE "${modules}/${path}")
    endif()
    set(staging "${CMAKE_BINARY_DIR}/juce-mends/${path}.in")
    file(WRITE "${staging}" "${text}")
    configure_file("${staging}" "${modules}/${path}" COPYONLY)
endfunction()

# Makes the package and points JUCE_DIR at it; find_package(JUCE) then loads it.
function(zezi_use_mended_juce)
    find_path(system_config JUCEConfig.cmake
        PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-7.0.5" /usr/lib/cmake/JUCE-7.0.5
        NO_DEFAULT_PATH NO_CACHE REQUIRED)
    file(READ "${system_config}/JUCEConfig.cmake" config)
    string(REGEX MATCH "set\\(JUCE_MODULES_DIR \"([^\"]+)\"" found "${config}")
    set(system_modules "${CMAKE_MATCH_1}")
    if(system_modules STREQUAL "" OR NOT EXISTS "${system_modules}/juce_core")
        message(FATAL_ERROR "JUCE's modules folder not found in ${system_config}/JUCEConfig.cmake")
    endif()

    set(package "${CMAKE_BINARY_DIR}/juce")
    set(modules "${package}/modules")
    set(manager "juce_events/messages/juce_MessageManager.cpp")
    set(wrapper "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
    set(vst2_wrapper "juce_audio_plugin_client/VST/juce_VST_Wrapper.cpp")
    set(peer "juce_gui_basics/windows/juce_ComponentPeer.cpp")
    set(posix "juce_core/native/juce_posix_SharedCode.h")
    set(linux_peer "juce_gui_basics/native/juce_linux_Windowing.cpp")
    set(vblank "juce_gui_basics/windows/juce_VBlankAttachement.cpp")
    set(edge_table "juce_graphics/geometry/juce_EdgeTable.cpp")
    set(x_window_system "juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp")
    set(linux_messaging "juce_events/native/juce_linux_Messaging.cpp")
    set(file_cpp "juce_core/files/juce_File.cpp")
    set(properties "juce_data_structures/app_properties/juce_PropertiesFile.cpp")
    file(MAKE_DIRECTORY "${modules}")
    file(GLOB module_names RELATIVE "${system_modules}" "${system_modules}/*")
    foreach(name IN LISTS module_names)
        if(name STREQUAL "juce_core")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "native/juce_posix_SharedCode.h")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "files/juce_File.cpp")
        elseif(name STREQUAL "juce_data_structures")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "app_properties/juce_PropertiesFile.cpp")
        elseif(name STREQUAL "juce_events")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "messages/juce_MessageManager.cpp")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "native/juce_linux_Messaging.cpp")
        elseif(name STREQUAL "juce_audio_plugin_client")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "VST3/juce_VST3_Wrapper.cpp")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "VST/juce_VST_Wrapper.cpp")
        elseif(name STREQUAL "juce_gui_basics")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "windows/juce_ComponentPeer.cpp")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "windows/juce_VBlankAttachement.cpp")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "native/juce_linux_Windowing.cpp")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "native/x11/juce_linux_XWindowSystem.cpp")
        elseif(name STREQUAL "juce_graphics")
            zezi_mirror_except("${system_modules}/${name}" "${modules}/${name}" "geometry/juce_EdgeTable.cpp")
        elseif(NOT EXISTS "${modules}/${name}" AND NOT IS_SYMLINK "${modules}/${name}")
            file(CREATE_LINK "${system_modules}/${name}" "${modules}/${name}" SYMBOLIC)
        endif()
    endforeach()

    zezi_read_installed("${system_modules}" "${manager}" text)
    zezi_insert_after("${text}" "        if (lockGained.get() != 0)\n        {\n" "\
            // The message thread may still be signalling this lock's event: wait until it has left\n\
            // the callback, so the event outlives the signal.\n\
            {\n\
                ScopedLock lock (blockingMessage->ownerCriticalSection);\n\
                blockingMessage->owner.set (nullptr);\n\
            }\n\n" text)
    zezi_write_mended("${modules}" "${manager}" "${text}")

    zezi_read_installed("${system_modules}" "${wrapper}" text)
    zezi_insert_after("${text}" "            if (v != valueNormalized)\n            {\n                valueNormalized = v;\n\n                // Only update the AudioProcessor here if we're not playing,\n                // otherwise we get parallel streams of parameter value updates\n                // during playback\n                if (! owner.vst3IsPlaying)\n                    setValueAndNotifyIfChanged (param, (float) v);\n\n                changed();\n                return true;\n            }\n\n" "\
            // The processor may hold another value than this copy: values from process() skip it.\n\
            if (! owner.vst3IsPlaying)\n\
                setValueAndNotifyIfChanged (param, (float) v);\n\n" text)
    zezi_replace_once("${text}" "    bool inSetState = false;\n" "\
    std::atomic<bool> inSetState { false }; // set on the host's thread, read on the plug-in's\n" text)
    zezi_replace_once("${text}" "        bool unusedState = false;\n        auto& flagToSet = juceVST3EditController != nullptr ? juceVST3EditController->inSetState : unusedState;\n        const ScopedValueSetter<bool> scope (flagToSet, true);\n" "\
        std::atomic<bool> unusedState { false };\n\
        auto& flagToSet = juceVST3EditController != nullptr ? juceVST3EditController->inSetState : unusedState;\n\
        const auto flagBefore = flagToSet.exchange (true);\n\
        const ScopeGuard restoreFlag { [&] { flagToSet = flagBefore; } };\n" text)
    zezi_insert_after("${text}" "    tresult PLUGIN_API setProcessing (TBool state) override\n    {\n        if (! state)\n            getPluginInstance().reset();\n" "\
\n\
        // Nothing plays while the host does not process: its edits reach the processor at once.\n\
        if (! state && juceVST3EditController != nullptr)\n\
            juceVST3EditController->vst3IsPlaying = false;\n" text)
    # Mend 15: restarts asked for inside a host's state call on the message thread wait for its loop.
    zezi_insert_after("${text}" "    ComponentRestarter componentRestarter { *this };\n" "\
\n\
    // The host's state call (setState, setComponentState) made on the message thread running now, and that\n\
    // thread, which is then the host's own. The host may hold a lock through it that its handling of a\n\
    // restart takes as well: restarts asked for inside reach the host from the message loop once the\n\
    // outermost call has returned. A state call on another thread holds nothing back: only the plug-in's\n\
    // own thread could deliver later, and a host that queues a restart from there may run it after it has\n\
    // deleted the instance.\n\
    std::atomic<int> stateCallDepth { 0 };\n\
    std::atomic<Thread::ThreadID> stateCallThread { nullptr };\n\
\n\
    bool isInsideStateCall() const\n\
    {\n\
        return stateCallDepth.load() > 0 && stateCallThread.load() == Thread::getCurrentThreadId();\n\
    }\n\
\n\
    struct ScopedStateCall\n\
    {\n\
        explicit ScopedStateCall (JuceVST3EditController* c)\n\
            : controller (c != nullptr && MessageManager::getInstance()->isThisTheMessageThread() ? c : nullptr)\n\
        {\n\
            if (controller != nullptr && controller->stateCallDepth++ == 0)\n\
                controller->stateCallThread = Thread::getCurrentThreadId();\n\
        }\n\
\n\
        ~ScopedStateCall()\n\
        {\n\
            if (controller != nullptr && --controller->stateCallDepth == 0)\n\
            {\n\
                controller->stateCallThread = nullptr;\n\
                controller->laterRestart.post();\n\
            }\n\
        }\n\
\n\
        JuceVST3EditController* const controller;\n\
\n\
        JUCE_DECLARE_NON_COPYABLE (ScopedStateCall)\n\
    };\n\
\n\
    // The restarts held back until the host's state call has returned.\n\
    struct LaterRestart : private AsyncUpdater\n\
    {\n\
        explicit LaterRestart (JuceVST3EditController& c) : controller (c) {}\n\
        ~LaterRestart() override { cancelPendingUpdate(); }\n\
\n\
        void add (int32 newFlags)\n\
        {\n\
            flags.fetch_or (newFlags);\n\
            post();\n\
        }\n\
\n\
        void post()\n\
        {\n\
            if (flags.load() != 0)\n\
                triggerAsyncUpdate();\n\
        }\n\
\n\
        // The host let its handler go or terminates: what it has not heard yet is not for another.\n\
        void drop()\n\
        {\n\
            cancelPendingUpdate();\n\
            flags = 0;\n\
        }\n\
\n\
        // The host takes its run loop back, and the plug-in's own thread would serve the message: what\n\
        // the host has not heard yet reaches it now, on its own thread.\n\
        void deliverNow()\n\
        {\n\
            cancelPendingUpdate();\n\
            handleAsyncUpdate();\n\
        }\n\
\n\
    private:\n\
        void handleAsyncUpdate() override\n\
        {\n\
            // A host that runs its loop inside a state call hears them once the outermost call returns.\n\
            if (controller.stateCallDepth.load() > 0)\n\
                return;\n\
\n\
            // The handler is taken with a reference, under the lock that changing it takes, so a host\n\
            // letting it go on another thread meanwhile neither loses it under the call nor hears of\n\
            // these after that.\n\
            int32 pending = 0;\n\
            VSTComSmartPtr<Vst::IComponentHandler> handler;\n\
            VSTComSmartPtr<Vst::IComponentHandler2> handler2;\n\
\n\
            {\n\
                const ScopedLock lock (controller.handlerLock);\n\
                pending = flags.exchange (0);\n\
                handler = controller.componentHandler;\n\
                handler2 = controller.componentHandler2;\n\
            }\n\
\n\
            if (pending == 0 || handler == nullptr)\n\
                return;\n\
\n\
            if ((pending & pluginShouldBeMarkedDirtyFlag) != 0 && handler2 != nullptr)\n\
                handler2->setDirty (true);\n\
\n\
            if (const auto restartFlags = pending & ~pluginShouldBeMarkedDirtyFlag; restartFlags != 0)\n\
                handler->restartComponent (restartFlags);\n\
        }\n\
\n\
        JuceVST3EditController& controller;\n\
        std::atomic<int32> flags { 0 };\n\
    };\n\
\n\
    CriticalSection handlerLock;\n\
    LaterRestart laterRestart { *this };\n" text)
    zezi_replace_once("${text}" "        componentRestarter.restart (flags);\n" "\
        if (flags != 0 && isInsideStateCall())\n\
            laterRestart.add (flags);\n\
        else\n\
            componentRestarter.restart (flags);\n" text)
    zezi_insert_after("${text}" "    tresult PLUGIN_API setComponentState (IBStream* stream) override\n    {\n" "\
        const ScopedStateCall stateCall { this };\n\n" text)
    zezi_replace_once("${text}" "        if (auto* handler = getComponentHandler())\n            handler->restartComponent (Vst::kParamValuesChanged);\n\n        return Vst::EditController::setComponentState (stream);\n" "\
        // The host reads the values itself once this says they were taken: a restart from inside would reach\n\
        // a host still inside its own call. Only a host that lent its run loop hears one, from that loop.\n\
        if (isInsideStateCall())\n\
            laterRestart.add (Vst::kParamValuesChanged);\n\
\n\
        const auto result = Vst::EditController::setComponentState (stream);\n\
        return getPluginInstance() != nullptr ? kResultOk : result;\n" text)
    zezi_insert_after("${text}" "        const ScopeGuard restoreFlag { [&] { flagToSet = flagBefore; } };\n" "\
        const JuceVST3EditController::ScopedStateCall stateCall { juceVST3EditController.get() };\n" text)
    zezi_replace_once("${text}" "        return EditController::terminate();\n    }\n" "\
        const ScopedLock lock (handlerLock);\n\
        laterRestart.drop();\n\
        return EditController::terminate();\n\
    }\n\
\n\
    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* newHandler) override\n\
    {\n\
        const ScopedLock lock (handlerLock);\n\
\n\
        if (newHandler != getComponentHandler())\n\
            laterRestart.drop();\n\
\n\
        return EditController::setComponentHandler (newHandler);\n\
    }\n" text)
    zezi_insert_after("${text}" "               #endif\n\n                component = nullptr;\n            }\n\n" "\
            if (owner != nullptr)\n\
                owner->laterRestart.deliverNow();\n\n" text)
    # Mend 16: a closing view takes back its own count of the host's run loop, not every view's.
    zezi_replace_once("${text}" "            refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });\n" "\
            refreshAttachedEventLoop ([this, runLoop]\n\
            {\n\
                // Other views may count the same loop: this one takes back its own count alone.\n\
                if (const auto it = hostRunLoops.find (runLoop); it != hostRunLoops.end())\n\
                    hostRunLoops.erase (it);\n\
            });\n" text)
    zezi_write_mended("${modules}" "${wrapper}" "${text}")

    zezi_read_installed("${system_modules}" "${vst2_wrapper}" text)
    zezi_insert_after("${text}" "            if (byteSize > 0 && data != nullptr)\n            {\n" "\
                // A restore is no edit of the user's: its changes stay from the host.\n\
                const ScopedValueSetter<bool> restoring (inSetChunk.get(), true);\n" text)
    zezi_insert_after("${text}" "    ThreadLocalValue<bool> inParameterChangedCallback;\n" "\
    ThreadLocalValue<bool> inSetChunk;\n" text)
    zezi_insert_after("${text}" "            inParameterChangedCallback = false;\n            return;\n        }\n\n" "\
        if (inSetChunk.get())\n            return;\n\n" text)
    zezi_insert_after("${text}" "    void audioProcessorParameterChangeGestureBegin (AudioProcessor*, int index) override\n    {\n" "\
        if (inSetChunk.get())\n            return;\n" text)
    zezi_insert_after("${text}" "    void audioProcessorParameterChangeGestureEnd (AudioProcessor*, int index) override\n    {\n" "\
        if (inSetChunk.get())\n            return;\n" text)
    zezi_replace_once("${text}" "            label.copyToUTF8 (properties.label, (size_t) (Vst2::kVstMaxLabelLen + 1));\n            label.copyToUTF8 (properties.shortLabel, (size_t) (Vst2::kVstMaxShortLabelLen + 1));\n" "\
            label.copyToUTF8 (properties.label, sizeof (properties.label));\n\
            label.copyToUTF8 (properties.shortLabel, sizeof (properties.shortLabel));\n" text)
    zezi_replace_once("${text}" "    bool isProcessing = false, isBypassed = false, hasShutdown = false;\n" "\
    bool isProcessing = false, hasShutdown = false;\n\
    std::atomic<bool> isBypassed { false };\n" text)
    zezi_write_mended("${modules}" "${vst2_wrapper}" "${text}")

    zezi_read_installed("${system_modules}" "${peer}" text)
    zezi_insert_after("${text}" "void ComponentPeer::handleFocusGain()\n{\n" "\
    // A component of this window that took the focus since the window lost it keeps it.\n\
    if (component.isParentOf (Component::currentlyFocusedComponent))\n\
        return;\n\n" text)
    zezi_write_mended("${modules}" "${peer}" "${text}")

    zezi_read_installed("${system_modules}" "${linux_peer}" text)
    zezi_insert_after("${text}" "            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));\n" "\
\n\
        // The display timer rests while nothing is to be drawn: a request wakes it.\n\
        if (! vBlankManager.isTimerRunning())\n\
            updateVBlankTimer();\n" text)
    zezi_insert_after("${text}" "        void repaint (Rectangle<int> area)\n        {\n            regionsNeedingRepaint.add (area * peer.currentScaleFactor);\n        }\n" "\
\n\
        // A paint in flight needs no timer: the window's event handling takes its completion.\n\
        bool isResting() const { return regionsNeedingRepaint.isEmpty(); }\n\
\n\
        bool holdsImage() const { return ! image.isNull(); }\n\
\n\
        // Releases the back buffer once it has gone unused for `ms`; true when none is held.\n\
        bool releaseImageUnusedFor (uint32 ms)\n\
        {\n\
            if (Time::getApproximateMillisecondCounter() > lastTimeImageUsed + ms)\n\
                image = Image();\n\
            return image.isNull();\n\
        }\n" text)
    zezi_insert_after("${text}" "            repainter->dispatchDeferredRepaints();\n" "\
\n\
        restIfNothingToDraw();\n" text)
    # A window flushed by its owner draws now; when that leaves nothing to draw, its timer rests as well.
    zezi_replace_once("${text}" "    void performAnyPendingRepaintsNow() override\n    {\n        if (repainter != nullptr)\n            repainter->performAnyPendingRepaintsNow();\n    }\n" "\
    void performAnyPendingRepaintsNow() override\n\
    {\n\
        if (repainter != nullptr)\n\
        {\n\
            // Completed paints first, so one that has landed does not hold this one back.\n\
            XWindowSystem::getInstance()->processPendingPaintsForWindow (windowH);\n\
            repainter->performAnyPendingRepaintsNow();\n\
        }\n\
\n\
        restIfNothingToDraw();\n\
    }\n\
\n\
    // Nothing to draw and nobody listening: the display timer rests until the next repaint request.\n\
    void restIfNothingToDraw()\n\
    {\n\
        if (! vBlankListeners.isEmpty() || (repainter != nullptr && ! repainter->isResting()))\n\
            return;\n\
\n\
        vBlankManager.stopTimer();\n\
\n\
        if (repainter != nullptr && repainter->holdsImage() && ! imageReleaser.isTimerRunning())\n\
            imageReleaser.startTimer (imageKeptMs);\n\
    }\n" text)
    zezi_insert_after("${text}" "    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };\n" "\
    static constexpr int imageKeptMs = 3000;\n\
    LinuxVBlankManager imageReleaser { [this]()\n\
    {\n\
        if (repainter == nullptr || repainter->releaseImageUnusedFor (imageKeptMs))\n\
            imageReleaser.stopTimer();\n\
    } };\n" text)
    # The back buffer keeps the window's coordinates, from its corner to the batch's far corner.
    zezi_replace_once("${text}" "                if (wasImageNull || image.getWidth() < totalArea.getWidth()\n                     || image.getHeight() < totalArea.getHeight())\n" "\
                if (wasImageNull || image.getWidth() < totalArea.getRight()\n\
                     || image.getHeight() < totalArea.getBottom())\n" text)
    zezi_replace_once("${text}" "                                                                       totalArea.getWidth(), totalArea.getHeight(),\n" "\
                                                                       totalArea.getRight(), totalArea.getBottom(),\n" text)
    zezi_replace_once("${text}" "                RectangleList<int> adjustedList (originalRepaintRegion);\n                adjustedList.offsetAll (-totalArea.getX(), -totalArea.getY());\n\n" "\
                // Drawn at the window's own coordinates: a path lands on the same pixels in every paint.\n" text)
    zezi_replace_once("${text}" "                        image.clear (i - totalArea.getPosition());\n" "\
                        image.clear (i);\n" text)
    zezi_replace_once("${text}" "                                     .createGraphicsContext (image, -totalArea.getPosition(), adjustedList);\n" "\
                                     .createGraphicsContext (image, {}, originalRepaintRegion);\n" text)
    zezi_replace_once("${text}" "blitToWindow (peer.windowH, image, i, totalArea);\n" "\
blitToWindow (peer.windowH, image, i, image.getBounds());\n" text)
    zezi_write_mended("${modules}" "${linux_peer}" "${text}")

    zezi_read_installed("${system_modules}" "${x_window_system}" text)
    zezi_insert_after("${text}" "                                                         &event) == True)\n    {}\n" "\
\n\
    // The exposures the destruction caused are in the queue now, where the connection no longer tells\n\
    // of them: hand them to their windows from the message loop.\n\
    if (X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0)\n\
    {\n\
        MessageManager::callAsync ([]\n\
        {\n\
            auto* instance = getInstanceWithoutCreating();\n\
\n\
            if (instance == nullptr || instance->display == nullptr)\n\
                return;\n\
\n\
            for (auto i = ComponentPeer::getNumPeers(); --i >= 0;)\n\
            {\n\
                auto* other = dynamic_cast<LinuxComponentPeer*> (ComponentPeer::getPeer (i));\n\
\n\
                if (other == nullptr)\n\
                    continue;\n\
\n\
                for (;;)\n\
                {\n\
                    XEvent exposure;\n\
\n\
                    {\n\
                        XWindowSystemUtilities::ScopedXLock exposureLock;\n\
\n\
                        if (X11Symbols::getInstance()->xCheckTypedWindowEvent (instance->display,\n\
                                                                               (::Window) other->getNativeHandle(),\n\
                                                                               Expose, &exposure) != True)\n\
                            break;\n\
                    }\n\
\n\
                    windowMessageReceive (exposure);\n\
                }\n\
            }\n\
        });\n\
    }\n" text)
    # Mend 14: the queue read in by replies waited for while messages ran goes to its windows after them.
    zezi_insert_after("${text}" "::Window juce_messageWindowHandle;\n" "\
\n\
// Set by the display's connection while it lives; the message loop calls it after each batch of messages.\n\
extern void (*juce_linuxAfterMessages)();\n" text)
    zezi_insert_after("${text}" "                                            } while (display != nullptr);\n                                        });\n" "\
\n\
    // Events a reply's wait read into Xlib's queue while a message ran: the connection no longer tells of\n\
    // them, so they are handed to their windows once the messages have run.\n\
    juce_linuxAfterMessages = []\n\
    {\n\
        auto* instance = getInstanceWithoutCreating();\n\
\n\
        if (instance == nullptr || instance->display == nullptr)\n\
            return;\n\
\n\
        for (;;)\n\
        {\n\
            XEvent evt;\n\
\n\
            {\n\
                XWindowSystemUtilities::ScopedXLock xLock;\n\
\n\
                if (X11Symbols::getInstance()->xEventsQueued (instance->display, QueuedAlready) <= 0)\n\
                    return;\n\
\n\
                X11Symbols::getInstance()->xNextEvent (instance->display, &evt);\n\
            }\n\
\n\
            if (evt.type == SelectionRequest && evt.xany.window == juce_messageWindowHandle)\n\
                ClipboardHelpers::handleSelection (evt.xselectionrequest);\n\
            else if (evt.xany.window != juce_messageWindowHandle)\n\
                windowMessageReceive (evt);\n\
        }\n\
    };\n" text)
    zezi_insert_after("${text}" "void XWindowSystem::destroyXDisplay()\n{\n" "\
    juce_linuxAfterMessages = nullptr;\n\n" text)
    zezi_write_mended("${modules}" "${x_window_system}" "${text}")

    zezi_read_installed("${system_modules}" "${linux_messaging}" text)
    zezi_insert_after("${text}" "namespace juce\n{\n" "\
\n\
// What runs after each batch of posted messages: the display's connection hands on the events that\n\
// replies read into its queue meanwhile (mend 14).\n\
void (*juce_linuxAfterMessages)() = nullptr;\n" text)
    zezi_replace_once("${text}" "                                                    JUCE_CATCH_EXCEPTION\n                                                }\n                                            });\n" "\
                                                    JUCE_CATCH_EXCEPTION\n\
                                                }\n\
\n\
                                                if (juce_linuxAfterMessages != nullptr)\n\
                                                    juce_linuxAfterMessages();\n\
                                            });\n" text)
    zezi_write_mended("${modules}" "${linux_messaging}" "${text}")

    zezi_read_installed("${system_modules}" "${edge_table}" text)
    zezi_replace_once("${text}" "                    else if (x >= rightLimit)\n                        x = rightLimit - 1;\n" "\
                    else if (x > rightLimit) // the right edge itself, as clipEdgeTableLineToRange cuts\n\
                        x = rightLimit;\n" text)
    zezi_write_mended("${modules}" "${edge_table}" "${text}")

    zezi_read_installed("${system_modules}" "${vblank}" text)
    zezi_insert_after("${text}" "            peer->addVBlankListener (this);\n" "\
            peer->repaint ({}); // wakes a resting display timer\n" text)
    zezi_write_mended("${modules}" "${vblank}" "${text}")

    zezi_read_installed("${system_modules}" "${posix}" text)
    zezi_replace_once("${text}" "                Array<char*> argv;\n\n                for (auto& arg : arguments)\n                    if (arg.isNotEmpty())\n                        argv.add (const_cast<char*> (arg.toRawUTF8()));\n\n                argv.add (nullptr);\n\n" "" text)
    zezi_replace_once("${text}" "            auto result = fork();\n" "\
            // Built before the fork: the child of a threaded process may find the allocator locked.\n\
            Array<char*> argv;\n\
\n\
            for (auto& arg : arguments)\n\
                if (arg.isNotEmpty())\n\
                    argv.add (const_cast<char*> (arg.toRawUTF8()));\n\
\n\
            argv.add (nullptr);\n\
\n\
            auto result = fork();\n" text)
    # Mend 17: a file stream writes every byte or fails with the system's reason.
    zezi_replace_once("${text}" "    auto result = ::write (getFD (fileHandle), data, numBytes);\n\n    if (result == -1)\n        status = getResultForErrno();\n\n    return (ssize_t) result;\n" "\
    // Every byte goes, or the stream fails with the system's reason: a write cut short carries on with the\n\
    // rest (the next call says why it cannot go on), and one that makes no progress finds the disk full.\n\
    auto* bytes = static_cast<const char*> (data);\n\
    auto left = numBytes;\n\
\n\
    while (left > 0)\n\
    {\n\
        const auto result = ::write (getFD (fileHandle), bytes, left);\n\
\n\
        if (result < 0 && errno == EINTR)\n\
            continue;\n\
\n\
        if (result <= 0)\n\
        {\n\
            if (result == 0)\n\
                errno = ENOSPC;\n\
\n\
            status = getResultForErrno();\n\
            return -1;\n\
        }\n\
\n\
        bytes += result;\n\
        left -= (size_t) result;\n\
    }\n\
\n\
    return (ssize_t) numBytes;\n" text)
    zezi_write_mended("${modules}" "${posix}" "${text}")

    # Mend 17: appending says whether every byte went, and replacing keeps the old file unless it did.
    zezi_read_installed("${system_modules}" "${file_cpp}" text)
    zezi_replace_once("${text}" "    FileOutputStream fout (*this, 8192);\n    return fout.openedOk() && fout.write (dataToAppend, numberOfBytes);\n" "\
    FileOutputStream fout (*this, 8192);\n\
\n\
    if (! fout.openedOk() || ! fout.write (dataToAppend, numberOfBytes))\n\
        return false;\n\
\n\
    // The buffer goes now rather than with the stream, so that a failure to write it is told.\n\
    fout.flush();\n\
    return fout.getStatus().wasOk();\n" text)
    zezi_replace_once("${text}" "    return fout.writeText (text, asUnicode, writeHeaderBytes, lineFeed);\n" "\
    if (! fout.writeText (text, asUnicode, writeHeaderBytes, lineFeed))\n\
        return false;\n\
\n\
    // The buffer goes now rather than with the stream, so that a failure to write it is told.\n\
    fout.flush();\n\
    return fout.getStatus().wasOk();\n" text)
    zezi_replace_once("${text}" "    tempFile.getFile().appendData (dataToWrite, numberOfBytes);\n    return tempFile.overwriteTargetFileWithTemporary();\n" "\
    // The old file stays unless every byte of the new one was written.\n\
    return tempFile.getFile().appendData (dataToWrite, numberOfBytes)\n\
            && tempFile.overwriteTargetFileWithTemporary();\n" text)
    zezi_replace_once("${text}" "    tempFile.getFile().appendText (textToWrite, asUnicode, writeHeaderBytes, lineFeed);\n    return tempFile.overwriteTargetFileWithTemporary();\n" "\
    // The old file stays unless every byte of the new one was written.\n\
    return tempFile.getFile().appendText (textToWrite, asUnicode, writeHeaderBytes, lineFeed)\n\
            && tempFile.overwriteTargetFileWithTemporary();\n" text)
    zezi_write_mended("${modules}" "${file_cpp}" "${text}")

    # Mend 17: a properties file renames only a whole file, and says why it could not save.
    zezi_read_installed("${system_modules}" "${properties}" text)
    zezi_insert_after("${text}" "    constexpr static const char* const valueAttribute = \"val\";\n}\n" "\
\n\
// The file stays as it was: whoever runs the program hears why the new one is not there.\n\
static void logUnsavedFile (const File& file, const Result& result)\n\
{\n\
    Logger::writeToLog (\"Settings not saved to \" + file.getFullPathName() + \" (the file there stays as it was): \"\n\
                        + result.getErrorMessage());\n\
}\n" text)
    zezi_replace_once("${text}" "    if (doc.writeTo (file, {}))\n    {\n        needsWriting = false;\n        return true;\n    }\n\n    return false;\n" "\
    // Written as XmlElement::writeTo (const File&) writes, keeping the stream's reason for a failure.\n\
    TemporaryFile tempFile (file);\n\
    auto result = Result::ok();\n\
\n\
    {\n\
        FileOutputStream out (tempFile.getFile());\n\
        doc.writeTo (out, {});\n\
        out.flush(); // to the disk before the rename\n\
        result = out.getStatus();\n\
    }\n\
\n\
    if (result.wasOk() && ! tempFile.overwriteTargetFileWithTemporary())\n\
        result = Result::fail (\"the new file could not take the old one's place\");\n\
\n\
    if (result.failed())\n\
    {\n\
        logUnsavedFile (file, result);\n\
        return false;\n\
    }\n\
\n\
    needsWriting = false;\n\
    return true;\n" text)
    zezi_replace_once("${text}" "            if (! writeToStream (out))\n                return false;\n        }\n    }\n" "\
            if (! writeToStream (out))\n\
                return false;\n\
        }\n\
\n\
        // The buffer reaches the disk before the rename, and a failure to write it stops the rename.\n\
        out.flush();\n\
\n\
        if (out.getStatus().failed())\n\
        {\n\
            logUnsavedFile (file, out.getStatus());\n\
            return false;\n\
        }\n\
    }\n" text)
    zezi_write_mended("${modules}" "${properties}" "${text}")

    set(config_dir "${package}/lib/cmake/JUCE-7.0.5")
    file(MAKE_DIRECTORY "${config_dir}")
    file(GLOB config_files RELATIVE "${system_config}" "${system_config}/*")
    foreach(name IN LISTS config_files)
        if(NOT name STREQUAL "JUCEConfig.cmake" AND NOT EXISTS "${config_dir}/${name}")
            file(CREATE_LINK "${system_config}/${name}" "${config_dir}/${name}" SYMBOLIC)
        endif()
    endforeach()
    string(REPLACE "${system_modules}" "${modules}" config "${config}")
    file(WRITE "${CMAKE_BINARY_DIR}/juce-mends/JUCEConfig.cmake.in" "${config}")
    configure_file("${CMAKE_BINARY_DIR}/juce-mends/JUCEConfig.cmake.in" "${config_dir}/JUCEConfig.cmake" COPYONLY)

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${system_config}/JUCEConfig.cmake" "${system_modules}/${manager}" "${system_modules}/${wrapper}"
        "${system_modules}/${vst2_wrapper}" "${system_modules}/${peer}" "${system_modules}/${linux_peer}"
        "${system_modules}/${vblank}" "${system_modules}/${posix}" "${system_modules}/${edge_table}"
        "${system_modules}/${x_window_system}" "${system_modules}/${file_cpp}" "${system_modules}/${properties}")
    set(JUCE_DIR "${config_dir}" CACHE PATH "JUCE with our mends, made by cmake/ZeziPatchedJuce.cmake" FORCE)
    set(ZEZI_JUCE_PREFIX "${package}" CACHE INTERNAL "The prefix of the mended JUCE package")
endfunction()
