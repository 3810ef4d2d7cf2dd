/*
 * Builds the licence page on its first show: the text is wrapped, cut into one label per line and
 * searched for links, each of which gets a button area over its characters. A press on such an
 * area opens the link through the host, while the two push buttons become page events.
 */
#include "GKOIPageEula.h"

#include <algorithm>

#include "WizardHost.h"
#include "WizardLayout.h"
#include "WizardText.h"

using wizard::kContentWidth;

GKOIPageEula::GKOIPageEula(WizardHost& host, InstallerBackend& backend, std::string licenceText)
    : GKOIPageBase(PageId::Eula, host, backend), licence(std::move(licenceText))
{
    addButton(0, "Accept", 0);
    addButton(1, "Decline", 1);
}

bool GKOIPageEula::showFirstTime()
{
    if (model == nullptr)
        return false;
    addLabel("License Agreement", {6, 0, kContentWidth, 26}, FontRole::Title);
    addLabel("Please read the following License Agreement. You must accept the terms of this",
             {6, 30, kContentWidth, 56}, FontRole::Body);
    addLabel("agreement before continuing with the installation.", {6, 44, kContentWidth, 70},
             FontRole::Body);

    // The text ends at its first zero byte.
    const std::string text = wizard::wrapText(licence.substr(0, licence.find('\0')));
    // Counts line feeds, so 100 of them give a container height of 100 * 15 + 46 = 1546.
    const auto lineCount = double(std::count(text.begin(), text.end(), '\n'));

    ScrollSpec scroll;
    scroll.rect = kScrollRect;
    scroll.containerWidth = kContainerWidth;
    scroll.containerHeight = lineCount * kLineStep + kContainerMargin;
    const double width = scroll.rect.getWidth();

    size_t pos = 0;
    for (size_t k = 0; pos < text.size(); ++k)
    {
        std::string line;
        const size_t lf = text.find('\n', pos);
        if (lf != std::string::npos)
        {
            line = text.substr(pos, lf - pos);
            pos = lf + 1;
        }
        else
        {
            // Text after the last line feed is taken in pieces of at most kWrapColumns characters.
            line = text.substr(pos, wizard::kWrapColumns);
            pos += line.size();
        }
        // Line k starts at 6 + 15 * k, so the third line (k = 2) lies from 36 to 51.
        const double top = kLineInset + kLineStep * double(k);
        scroll.lines.push_back(
            {line, {kLineInset, top, width - kLineInset, top + kLineStep}, FontRole::Mono, TextAlign::Left});

        const std::string link = wizard::extractLink(line);
        if (link.empty())
            continue;
        // Leading blanks in the result stand for the columns before the link. With 4 blanks and 20
        // characters the area runs from 6 + 5.5 * 4 = 28 to 6 + 5.5 * 24 = 138.
        const size_t column = link.find_first_not_of(' ');
        const float left = float(kLineInset) + kColumnWidth * float(column);
        const float right = float(kLineInset) + kColumnWidth * float(link.size());
        scroll.links.push_back({link.substr(column), {left, top, right, top + kLineStep}});
    }
    contents.scrollViews.push_back(std::move(scroll));
    return true;
}

void GKOIPageEula::valueChanged(int tag, float value, size_t item)
{
    // The item is an index into links in the order they were added. The scroll view does not exist
    // before the first successful show, hence the test for an empty list.
    if (tag == 0 || tag == 1)
        notifyEvent(tag);
    else if (tag == kLinkTag && value > 0.5f && !contents.scrollViews.empty() &&
             item < contents.scrollViews.front().links.size())
        host.openLink(contents.scrollViews.front().links[item].link);
}
