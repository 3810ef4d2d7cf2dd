/*
 * Composes the greeting from the model's title and subtitle on the first show, then passes its two
 * button tags on unchanged as page events.
 */
#include "GKOIPageWelcome.h"

#include "ComponentList.h"
#include "WizardLayout.h"

using wizard::kContentWidth;

GKOIPageWelcome::GKOIPageWelcome(WizardHost& host, InstallerBackend& backend)
    : GKOIPageBase(PageId::Welcome, host, backend)
{
    addButton(0, "Next", 0);
    addButton(1, "Cancel", 1);
}

bool GKOIPageWelcome::showFirstTime()
{
    if (model == nullptr)
        return false;
    const std::string title = model->getTitleText();
    addLabel("Welcome to the " + title, {6, 0, kContentWidth, 26}, FontRole::Title);
    addLabel("Setup Wizard", {6, 20, kContentWidth, 46}, FontRole::Title);
    // With the title "Foo" and the subtitle "1.2" this reads "This will install Foo V1.2 on your
    // computer."
    addLabel("This will install " + title + " V" + model->getSubtitleText() + " on your computer.",
             {6, 70, kContentWidth, 96}, FontRole::Body);
    // One sentence split by hand over two labels, 14 apart; a change of wording has to fit both.
    addLabel("It is recommended that you close all other applications before", {6, 98, kContentWidth, 124},
             FontRole::Body);
    addLabel("continuing.", {6, 112, kContentWidth, 138}, FontRole::Body);
    addLabel("Click Next to continue, or Cancel to exit Setup.", {6, 140, kContentWidth, 166},
             FontRole::Body);
    return true;
}

void GKOIPageWelcome::valueChanged(int tag, float, size_t)
{
    // The tags double as event numbers: the flow leads 0 to the licence page and ends the program
    // on 1.
    if (tag == 0 || tag == 1)
        notifyEvent(tag);
}
