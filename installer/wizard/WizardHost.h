#pragma once

#include "PageTypes.h"

#include <string>

// What the page logic asks of its view: follow a page's contents and visibility, end the program,
// open a link, offer a folder chooser and report a failure. Called on the message thread only.
class WizardHost
{
public:
    virtual ~WizardHost() = default;

    // The page's contents, values or visibility changed.
    virtual void pageChanged(PageId page) = 0;
    virtual void quit() = 0;
    virtual void openLink(const std::string& link) = 0;
    // Answers later with GKOIPageVSTPath::folderChosen, or not at all when cancelled.
    virtual void browseForFolder(const std::string& title, const std::string& initialFolder) = 0;
    // A failure's cause in one line, for the standard error, where the page's text does not reach.
    virtual void reportFailure(const std::string& message) = 0;
};
