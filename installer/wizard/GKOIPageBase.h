#pragma once

#include "PageTypes.h"

#include <cstddef>
#include <string>

class ComponentList;
class InstallerBackend;
class WizardHost;

using PageEventCallback = void (*)(void* userData, PageId page, int event);

// One page of the wizard without its window: its views as specifications in content-area coordinates,
// its one-time work on the first show, and the events its controls report. The view shows the
// contents and forwards the controls' notifications to valueChanged.
class GKOIPageBase
{
public:
    GKOIPageBase(PageId id, WizardHost& host, InstallerBackend& backend);
    virtual ~GKOIPageBase() = default;

    PageId getPageId() const { return pageId; }

    void setEventCallback(PageEventCallback callback, void* userData);
    void setModel(ComponentList* newModel) { model = newModel; }

    // Does the page's one-time work on its first show, then shows or hides the page.
    void setActive(bool show);
    bool isVisible() const { return visible; }

    // A control of the page changed: its tag, its value and, for link buttons and rows, which one.
    virtual void valueChanged(int tag, float value, size_t item) = 0;

    const PageContents& getContents() const { return contents; }

protected:
    void notifyEvent(int event);
    // Tells the view that contents or values changed.
    void changed();

    // The first show's work; the page calls it again on later shows until it returns true.
    virtual bool showFirstTime() { return true; }

    void addLabel(const std::string& text, const PageRect& rect, FontRole font,
                  TextAlign align = TextAlign::Left);
    // Push button number n of the button row, counted from the right.
    void addButton(int tag, const std::string& caption, int n);

    PageContents contents;
    ComponentList* model = nullptr;
    WizardHost& host;
    InstallerBackend& backend;

private:
    PageId pageId;
    PageEventCallback callback = nullptr;
    void* userData = nullptr;
    bool firstShowDone = false;
    bool visible = false;
};
