/*
 * Composes the closing page from the state the model has at the first show, so the error code and
 * the packages' outcomes must be in the model by then. Five fixed text lines carry the result, and
 * a cause or a note is broken into further lines below them.
 */
#include "GKOIPageFinish.h"

#include "ComponentList.h"
#include "WizardHost.h"
#include "WizardLayout.h"
#include "WizardText.h"

#include <algorithm>
#include <array>

using wizard::kContentWidth;

GKOIPageFinish::GKOIPageFinish(WizardHost& host, InstallerBackend& backend)
    : GKOIPageBase(PageId::Finish, host, backend)
{
    addButton(0, "Finish", 0);
}

bool GKOIPageFinish::showFirstTime()
{
    if (model == nullptr)
        return false;
    // Slots that an outcome does not fill stay empty but still become labels, so the others keep
    // their places.
    std::array<std::string, 5> lines;
    std::string cause;
    const int32_t code = model->getErrorCode();
    if (code != 0)
    {
        lines[0] = "Initialisation Error";
        lines[2] = "Error: This is not a valid Ruzodudov Installer.";
        lines[3] = code == 1 || code == 2
                       ? "There are no product packages contained (Error code: " + std::to_string(code) + ")."
                       : "Error code: " + std::to_string(code);
    }
    else
    {
        const std::string title = model->getTitleText();
        lines[0] = "Completing the " + title;
        lines[1] = "Setup Wizard";
        lines[4] = "Click Finish to exit Setup.";
        const PackageInfos packages = model->getPackages();
        // Only a selected package counts as failed; the first in list order is the one named.
        const auto failed = std::find_if(packages.begin(), packages.end(),
                                         [](const PackageInfo& p) { return p.selected && p.failed; });
        if (failed != packages.end())
        {
            lines[2] = "Setup failed during installation of " + failed->caption;
            cause = failed->failure;
            // The host gets a text even when no cause was recorded; the page itself then shows
            // none. As the first show's work is not repeated once it returns true, the failure is
            // reported once.
            host.reportFailure(failed->caption + ": " + (cause.empty() ? "the cause is not known" : cause));
        }
        else
        {
            lines[2] = "Setup has finished installing " + title;
            lines[3] = "on your computer.";
            // An old file it could not remove is said below, where a failure's cause would be.
            for (const PackageInfo& p : packages)
                if (p.selected && !p.notice.empty())
                {
                    // Only the first notice is shown, even when several packages have one.
                    cause = "Note: " + p.notice + ".";
                    break;
                }
        }
    }
    // The first two lines form the title; the gap before 70 sets it apart from the body.
    const std::array<double, 5> tops = {0, 20, 70, 84, 112};
    for (size_t i = 0; i < lines.size(); ++i)
        addLabel(lines[i], {6, tops[i], kContentWidth, tops[i] + 26},
                 i < 2 ? FontRole::Title : FontRole::Body);
    std::vector<std::string> causeLines = wizard::breakLines(cause, kCauseColumns);
    if (causeLines.size() > kCauseMaxLines)
    {
        // Of 12 lines the first 10 stay and the tenth gets the dots.
        causeLines.resize(kCauseMaxLines);
        causeLines.back() += "...";
    }
    for (size_t i = 0; i < causeLines.size(); ++i)
    {
        // The first line starts at 140 and the tenth, the last possible one, at 140 + 14 * 9 =
        // 266.
        const double top = kCauseTop + kCauseLineStep * double(i);
        addLabel(causeLines[i], {6, top, kContentWidth, top + 26}, FontRole::Body);
    }
    return true;
}

void GKOIPageFinish::valueChanged(int tag, float, size_t)
{
    if (tag == 0)
        notifyEvent(0);
}
