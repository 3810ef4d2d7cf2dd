#pragma once

#include "editor/DocumentOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A hyperlink whose page opens through openDocument: nothing of the browser's start stays behind in the
// host's process.
class DocumentLink : public juce::HyperlinkButton
{
protected:
    void clicked() override
    {
        if (getURL().isWellFormed())
            openDocument(getURL().toString(true));
    }
};
