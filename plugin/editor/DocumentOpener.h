#pragma once

#include <juce_core/juce_core.h>

// Opens a web page or a document with the desktop's application for it (the desktop's opener, else one of
// the usual browsers), in a session of its own. Unlike JUCE's Process::openDocument it leaves no finished
// child behind in the host's process, never runs the document itself, and hands the target over as one
// argument, so no character of it is read as shell syntax. False when nothing could be started.
bool openDocument(const juce::String& target);
