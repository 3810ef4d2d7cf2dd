/*
 * Builds the list of selectable packages from the model and carries the user's choice back into
 * it. The page is filled once the model is loaded: each package gets either a checkbox row or a -1
 * in rowOfPackage, so that vector stays parallel to the model's package indices. Toggles change
 * only the rows; the model hears of them when Install is pressed, just before the event that picks
 * the next page.
 */
#include "GKOIPageSelection.h"

#include "ComponentList.h"
#include "WizardLayout.h"

using wizard::kContentWidth;

GKOIPageSelection::GKOIPageSelection(WizardHost& host, InstallerBackend& backend)
    : GKOIPageBase(PageId::Selection, host, backend)
{
    addButton(0, "Install", 0);
    addButton(2, "Cancel", 1);
}

PageRect GKOIPageSelection::checkboxRect(const PageRect& row, double width, double height)
{
    // The image stacks both states, so half its height is what shows. With a row 14 high and an
    // image 24 high the offset is (14 - 12) * 0.5 = 1; the cast drops fractions to keep whole
    // pixels.
    const double left = row.left + 5;
    const double top = row.top + double(int64_t((row.getHeight() - height / 2) * 0.5));
    return {left, top, left + width, top + height / 2};
}

bool GKOIPageSelection::showFirstTime()
{
    if (model == nullptr)
        return false;
    // Without a loaded list no row is made and rowOfPackage stays empty, so Install would then
    // change no selection.
    if (model->getState() != ComponentList::Loaded)
        return true;
    addLabel("Select components", {6, 6, kContentWidth - 12, 25}, FontRole::Heading);
    addLabel("Which components should be installed?", {6, 28, kContentWidth - 12, 47}, FontRole::Small);
    double y = kRowsTop;
    const PackageInfos packages = model->getPackages();
    for (size_t i = 0; i < packages.size(); ++i)
    {
        if (packages[i].format == PackageFormat::CustomData)
        {
            // Selected here because no row will ever do it; the -1 keeps later packages at their
            // own index.
            model->setSelected(i, true);
            rowOfPackage.push_back(-1);
            continue;
        }
        // The first row spans y 81 to 95, the next 99 to 113. The tag is offset by the package
        // index, so tags may have gaps where Custom Data was skipped.
        RowSpec row{
            kFirstRowTag + int(i), packages[i].caption, {kRowLeft, y + 6, kContentWidth - 12, y + 20}};
        setChecked(row, true);
        rowOfPackage.push_back(int(contents.rows.size()));
        contents.rows.push_back(row);
        y += kRowStep;
    }
    return true;
}

void GKOIPageSelection::setChecked(RowSpec& row, bool checked)
{
    row.value = checked ? 1.0f : 0.0f;
    row.checked = checked;
}

void GKOIPageSelection::valueChanged(int tag, float value, size_t)
{
    if (tag >= kFirstRowTag)
    {
        for (RowSpec& row : contents.rows)
        {
            if (row.tag == tag)
            {
                row.value = value;
                setChecked(row, value != 0.0f);
                changed();
            }
        }
    }
    else if (tag == 2)
        notifyEvent(2);
    else if (tag == 0 && model != nullptr)
    {
        for (size_t i = 0; i < rowOfPackage.size(); ++i)
        {
            if (rowOfPackage[i] >= 0)
                model->setSelected(i, contents.rows[size_t(rowOfPackage[i])].value > 0.5f);
        }
        // Asked after the loop, when the model already holds the user's choice. Both -1 and 0 skip
        // the folder page; another code reports 1.
        const int32_t platform = model->getSelectedVst2Platform();
        notifyEvent(platform != -1 && platform != 0 ? 1 : 0);
    }
}
