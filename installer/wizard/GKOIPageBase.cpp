/*
 * Keeps what the wizard's pages have in common: the specifications of their views, their
 * visibility and the callback for their events. Changes to the contents go to the host, while
 * control events go to the callback.
 */
#include "GKOIPageBase.h"

#include "WizardHost.h"
#include "WizardLayout.h"

GKOIPageBase::GKOIPageBase(PageId id, WizardHost& host, InstallerBackend& backend)
    : host(host), backend(backend), pageId(id)
{
}

void GKOIPageBase::setEventCallback(PageEventCallback newCallback, void* newUserData)
{
    callback = newCallback;
    userData = newUserData;
}

void GKOIPageBase::setActive(bool show)
{
    // A page that returns false, for instance because its model is not set yet, gets another try
    // at the next call with show true.
    if (show && !firstShowDone)
    {
        firstShowDone = showFirstTime();
        changed();
    }
    if (visible != show)
    {
        visible = show;
        changed();
    }
}

void GKOIPageBase::notifyEvent(int event)
{
    // Events are dropped unless both the callback and its user data are set.
    if (callback != nullptr && userData != nullptr)
        callback(userData, pageId, event);
}

void GKOIPageBase::changed()
{
    host.pageChanged(pageId);
}

void GKOIPageBase::addLabel(const std::string& text, const PageRect& rect, FontRole font, TextAlign align)
{
    contents.labels.push_back({text, rect, font, align});
}

void GKOIPageBase::addButton(int tag, const std::string& caption, int n)
{
    contents.buttons.push_back({tag, caption, wizard::buttonPosition(n)});
}
