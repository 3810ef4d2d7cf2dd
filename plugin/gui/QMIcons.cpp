/*
 * Picks the embedded SVG bytes for an icon and parses them anew on each call, so recolouring one
 * result leaves the others alone.
 */
#include "gui/QMIcons.h"

#include "ZeziAssets.h"

std::unique_ptr<juce::Drawable> QMIcons::make(Icon icon)
{
    const char* data = nullptr;
    int size = 0;
    switch (icon)
    {
    case circle:
        data = ZeziAssets::circle_svg;
        size = ZeziAssets::circle_svgSize;
        break;
    case chevronLeft:
        data = ZeziAssets::chevronleft_svg;
        size = ZeziAssets::chevronleft_svgSize;
        break;
    case chevronRight:
        data = ZeziAssets::chevronright_svg;
        size = ZeziAssets::chevronright_svgSize;
        break;
    case padlock:
        data = ZeziAssets::padlock_svg;
        size = ZeziAssets::padlock_svgSize;
        break;
    }
    // A value outside the enum matches no case, so data is still null here.
    if (data == nullptr)
        return nullptr;
    return juce::Drawable::createFromImageData(data, (size_t)size);
}
