/*
 * Builds packages and drives the wizard for the tests, moving its clock and pressing its buttons
 * in place of a window.
 */
#include "WizardTestSupport.h"

namespace wizard_test
{
PackageInfo package(const std::string& name, PackageFormat format, PackagePlatform platform, int32_t major,
                    int32_t minor, int32_t revision)
{
    PackageInfo info;
    info.productName = name;
    info.format = format;
    info.platform = platform;
    info.versionMajor = major;
    info.versionMinor = minor;
    info.versionRevision = revision;
    return info;
}

// The ui is declared last, so host, backend and clock exist when it takes them.
Wizard::Wizard(PackageInfos packages, std::string licence) : ui(host, backend, clock, std::move(licence))
{
    backend.packages = std::move(packages);
}

void Wizard::openToSelection()
{
    backend.deferWorkers = true;
    ui.open();
    backend.runDeferred();
    // The worker must have run before this poll, which moves the wizard on to Welcome.
    idleAfterInterval();
    press(PageId::Welcome, 0);
    press(PageId::Eula, 0);
}

void Wizard::idleAfterInterval()
{
    // One more than the interval, as a poll exactly on it does nothing.
    clock.now += OfflineInstallerUI::kPollIntervalMs + 1;
    ui.idle();
}

void Wizard::press(PageId page, int tag)
{
    ui.getPage(page)->valueChanged(tag, 1.0f, 0);
    ui.getPage(page)->valueChanged(tag, 0.0f, 0);
}

std::vector<std::string> Wizard::labelTexts(PageId page) const
{
    std::vector<std::string> texts;
    for (const LabelSpec& label : contents(page).labels)
        texts.push_back(label.text);
    return texts;
}
} // namespace wizard_test
