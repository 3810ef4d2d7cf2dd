/*
 * Lets the user settle the VST 2 folder before installation. The single text field holds the
 * pending choice: it starts with the backend's default, is changed by typing or by the chooser's
 * later answer, and reaches the model only when Next is pressed. Cancel and Back leave the model
 * as it was.
 */
#include "GKOIPageVSTPath.h"

#include "ComponentList.h"
#include "InstallerBackend.h"
#include "WizardHost.h"
#include "WizardLayout.h"

using wizard::kContentWidth;

GKOIPageVSTPath::GKOIPageVSTPath(WizardHost& host, InstallerBackend& backend)
    : GKOIPageBase(PageId::VSTPath, host, backend)
{
    addButton(0, "Next", 0);
    addButton(1, "Cancel", 1);
    addButton(4, "Back", 2);
}

std::string GKOIPageVSTPath::defaultFolder() const
{
    // Dereferences the model unchecked: showFirstTime and valueChanged, through which the calls
    // come, have tested it for null first.
    return backend.getDefaultVst2Folder(model->getSelectedVst2Platform());
}

bool GKOIPageVSTPath::showFirstTime()
{
    if (model == nullptr)
        return false;
    const double right = kContentWidth - 6;
    addLabel("Select VST Destination Directory", {6, 0, right, 26}, FontRole::Title);
    addLabel("Setup will install the VST2.4 version of the plug-in into the following folder(s).",
             {6, 50, right, 76}, FontRole::Body);
    addLabel("Please make sure that this is where your host application scans for plug-ins.",
             {6, 64, right, 90}, FontRole::Body);
    addLabel("To continue, click Next. If you would like to select a different folder, click Browse.",
             {6, 92, right, 118}, FontRole::Body);
    addLabel("VST Plug-in Directory", {6, 134, right, 160}, FontRole::Body);
    // The one field of the page; the accessors below rely on it being at the front, and on the
    // list being empty until this has run.
    contents.fields.push_back({kFieldTag, defaultFolder(), {8, 164, 348, 186}});
    contents.buttons.push_back({kBrowseTag, "Browse", {353, 159, 443, 191}});
    return true;
}

std::string GKOIPageVSTPath::getFieldText() const
{
    return contents.fields.empty() ? std::string() : contents.fields.front().text;
}

void GKOIPageVSTPath::setFieldText(const std::string& text)
{
    // An edit before the first show is dropped. No changed() here, unlike in folderChosen, because
    // the text comes from the view itself.
    if (!contents.fields.empty())
        contents.fields.front().text = text;
}

void GKOIPageVSTPath::folderChosen(const std::string& folder)
{
    // Paths keep their forward slashes here.
    if (contents.fields.empty() || folder.empty())
        return;
    // Reached only with a real answer: an empty folder leaves the field's text untouched.
    contents.fields.front().text = folder;
    changed();
}

void GKOIPageVSTPath::browseForFolder()
{
    // The chooser opens at the default folder, not at what the field holds. The call brings no
    // result; the answer arrives through folderChosen.
    host.browseForFolder("Select VST Destination Directory", defaultFolder());
}

void GKOIPageVSTPath::valueChanged(int tag, float value, size_t)
{
    // Only presses count: the field's own notifications and releases carry 0.
    if (!(value > 0.5f) || model == nullptr)
        return;
    switch (tag)
    {
    case 0:
        // Stored before the event is reported, since event 0 leads on to the Install page.
        model->setVst2Folder(getFieldText());
        notifyEvent(0);
        break;
    case 1:
    case 4:
        notifyEvent(tag);
        break;
    case kBrowseTag:
        // Stays on the page: the browse tag is not reported as an event and has no step in the
        // wizard's flow.
        browseForFolder();
        break;
    default:
        break;
    }
}
