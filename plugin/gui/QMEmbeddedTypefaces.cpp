#include "gui/QMEmbeddedTypefaces.h"

#include "ZeziAssets.h"

namespace
{
// Both faces are made in one go: FreeType's library object must not load two faces at once.
struct EmbeddedFaces
{
    juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor(
        ZeziAssets::ManropeRegular_ttf, (size_t)ZeziAssets::ManropeRegular_ttfSize);
    juce::Typeface::Ptr bold = juce::Typeface::createSystemTypefaceFor(
        ZeziAssets::ManropeBold_ttf, (size_t)ZeziAssets::ManropeBold_ttfSize);
};

const EmbeddedFaces& faces()
{
    static const EmbeddedFaces instance;
    return instance;
}
} // namespace

juce::Font getEmbeddedRegularTypeface()
{
    return juce::Font(faces().regular);
}

juce::Font getEmbeddedBoldTypeface()
{
    return juce::Font(faces().bold);
}
