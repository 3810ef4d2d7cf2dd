/*
 * Loads the embedded typefaces and hands out a font for each text role at the layout's size.
 * Layout sizes are em sizes while JUCE sets fonts by height, so each face also carries a
 * height-per-em ratio read from its own file's tables. getFont picks face and size, and Face::at
 * multiplies the two.
 */
#include "InstallerFonts.h"

#include "WizardLayout.h"
#include "ZeziInstallerAssets.h"

#include <cmath>

namespace
{
// Joins count bytes, highest first: 03 E8 gives 1000. Bytes past the end read as 0, so no offset
// reads outside the data.
uint32_t readBigEndian(const uint8_t* bytes, size_t size, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | (at + size_t(i) < size ? bytes[at + size_t(i)] : 0u);
    return value;
}
} // namespace

float InstallerFonts::heightPerEm(const void* fontFileData, size_t size)
{
    // The table directory follows the 12-byte header: tag, checksum, offset, length per table.
    const auto* bytes = static_cast<const uint8_t*>(fontFileData);
    if (bytes == nullptr || size < 12)
        return 1.0f;
    const uint32_t tables = readBigEndian(bytes, size, 4, 2);
    uint32_t head = 0, hhea = 0;
    // Stops at the last entry that fits whole: 60 bytes hold three entries, whatever count the
    // header states.
    for (uint32_t i = 0; i < tables && 12 + 16 * size_t(i + 1) <= size; ++i)
    {
        const size_t entry = 12 + 16 * size_t(i);
        const uint32_t tag = readBigEndian(bytes, size, entry, 4);
        const uint32_t offset = readBigEndian(bytes, size, entry + 8, 4);
        if (tag == 0x68656164) // head
            head = offset;
        else if (tag == 0x68686561) // hhea
            hhea = offset;
    }
    // Offset 0 is the file header, so it can stand for a table not found. The margins cover the
    // last bytes read below: 18 and 19 in head, 6 and 7 in hhea.
    if (head == 0 || hhea == 0 || size_t(head) + 20 > size || size_t(hhea) + 8 > size)
        return 1.0f;
    const auto unitsPerEm = float(readBigEndian(bytes, size, head + 18, 2));
    const auto ascender = float(int16_t(readBigEndian(bytes, size, hhea + 4, 2)));
    // The cast restores the sign, as descenders normally lie below the baseline: FF06 becomes
    // -250.
    const auto descender = float(int16_t(readBigEndian(bytes, size, hhea + 6, 2)));
    // With 1000 units per em, ascender 1000 and descender -250 the ratio is 1.25, so a 20 em size
    // becomes a height of 25.
    const float ratio = (ascender - descender) / unitsPerEm;
    // Zero units per em makes the division infinite or NaN; that and implausible ratios fall back
    // to 1, which uses the em size as the height.
    return unitsPerEm > 0 && std::isfinite(ratio) && ratio > 0.1f && ratio < 10.0f ? ratio : 1.0f;
}

InstallerFonts::Face::Face(const void* data, int size)
    : typeface(juce::Typeface::createSystemTypefaceFor(data, size_t(size))),
      heightPerEm(InstallerFonts::heightPerEm(data, size_t(size)))
{
}

juce::Font InstallerFonts::Face::at(float emSize) const
{
    // Sizes are em sizes, as the layout gives them; JUCE's font height spans ascender to descender.
    // A missing typeface falls back to the default one.
    const juce::Font font = typeface != nullptr ? juce::Font(typeface) : juce::Font();
    return font.withHeight(emSize * heightPerEm);
}

InstallerFonts::InstallerFonts()
    : regular(ZeziInstallerAssets::QuicksandRegular_ttf, ZeziInstallerAssets::QuicksandRegular_ttfSize),
      bold(ZeziInstallerAssets::QuicksandBold_ttf, ZeziInstallerAssets::QuicksandBold_ttfSize),
      condensed(ZeziInstallerAssets::BebasNeueRegular_otf, ZeziInstallerAssets::BebasNeueRegular_otfSize),
      mono(ZeziInstallerAssets::Inconsolata_otf, ZeziInstallerAssets::Inconsolata_otfSize)
{
}

juce::Font InstallerFonts::getFont(FontRole role) const
{
    using namespace wizard;
    switch (role)
    {
    case FontRole::Title:
        return bold.at(kTitleFontSize);
    case FontRole::Heading:
        return regular.at(kHeadingFontSize);
    case FontRole::Body:
        return regular.at(kBodyFontSize);
    case FontRole::Small:
        return regular.at(kSmallFontSize);
    case FontRole::Button:
        return condensed.at(kButtonFontSize);
    case FontRole::Mono:
        return mono.at(kMonoFontSize);
    }
    // Reached only by a value outside the cases above, which gets the body font.
    return regular.at(kBodyFontSize);
}
