/*
 * Keeps the editor's pictures as SVG text and turns them into drawables on request. make takes the
 * text from svgText, fills in the colour where the shape leaves it open, parses it and, for the
 * two logos, adds the name as a path. Every call parses afresh and hands the caller its own
 * object, so recolouring one copy leaves the others as they are. The result can be null, which
 * callers must check.
 */
#include "editor/QMEditorArt.h"

#include "gui/QMEmbeddedTypefaces.h"

namespace
{
// The shapes end at x = 72 of 402; the rest of the width is left for the name that make adds.
constexpr const char* distributorLogo = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 402 72">
<path fill="#FFFFFF" d="M8 60 L28 12 L40 12 L20 60 Z M30 60 L50 12 L62 12 L42 60 Z"/>
<circle cx="64" cy="52" r="8" fill="#FFFFFF"/>
</svg>)";

// %C is a placeholder for the colour, not valid SVG, so it must be replaced before the text is
// parsed. One shape thus serves both the white and the blue picture.
constexpr const char* dollarShape = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 96">
<path fill="none" stroke="%C" stroke-width="9" stroke-linecap="round"
 d="M64 32 C60 24 52 22 46 22 C36 22 30 28 30 35 C30 44 38 46 48 48 C58 50 66 53 66 62 C66 70 58 74 48 74 C40 74 32 71 29 63"/>
<path fill="none" stroke="%C" stroke-width="8" stroke-linecap="round" d="M48 12 L48 84"/>
</svg>)";

constexpr const char* helpShape = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 96">
<path fill="none" stroke="%C" stroke-width="10" stroke-linecap="round"
 d="M32 34 C32 24 40 18 49 18 C58 18 66 24 66 33 C66 44 50 46 50 58 L50 62"/>
<circle cx="50" cy="78" r="6.5" fill="%C"/>
</svg>)";

// Even-odd filling turns the inner outline into a hole in the rounded square, so the background
// shows through it.
constexpr const char* makerLogo = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 70">
<path fill="#000000" fill-rule="evenodd"
 d="M16 9 L44 9 Q56 9 56 21 L56 49 Q56 61 44 61 L16 61 Q4 61 4 49 L4 21 Q4 9 16 9 Z M17 50 L30 20 L43 50 L36 50 L30 35 L24 50 Z"/>
</svg>)";

constexpr const char* load = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 96">
<path fill="#000000" d="M14 26 Q14 20 20 20 L38 20 L44 28 L76 28 Q82 28 82 34 L82 38 L30 38 L18 74 L14 74 Z"/>
<path fill="#000000" d="M32 44 L90 44 L78 76 L20 76 Z"/>
</svg>)";

constexpr const char* save = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 96">
<path fill="#000000" fill-rule="evenodd"
 d="M18 16 L68 16 L80 28 L80 80 L18 80 Z M30 24 L30 40 L64 40 L64 24 Z M30 54 L30 72 L68 72 L68 54 Z"/>
</svg>)";

constexpr const char* options = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 96">
<path fill="none" stroke="#000000" stroke-width="7" stroke-linecap="round" d="M18 26 L78 26 M18 48 L78 48 M18 70 L78 70"/>
<circle cx="60" cy="26" r="9" fill="#000000"/>
<circle cx="34" cy="48" r="9" fill="#000000"/>
<circle cx="54" cy="70" r="9" fill="#000000"/>
</svg>)";

constexpr const char* previous = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 96">
<path fill="none" stroke="#000000" stroke-width="11" stroke-linecap="round" stroke-linejoin="round" d="M58 22 L32 48 L58 74"/>
</svg>)";

constexpr const char* next = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 96">
<path fill="none" stroke="#000000" stroke-width="11" stroke-linecap="round" stroke-linejoin="round" d="M38 22 L64 48 L38 74"/>
</svg>)";

// Each pip is one arc that ends 0.01 beside its start. SVG drops an arc whose ends coincide, so
// the tiny offset is what makes a nearly full circle appear. Even-odd filling then cuts the five
// pips out of the body.
constexpr const char* dice = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 96 96">
<path fill="#000000" fill-rule="evenodd"
 d="M26 14 L70 14 Q82 14 82 26 L82 70 Q82 82 70 82 L26 82 Q14 82 14 70 L14 26 Q14 14 26 14 Z
    M34 28 A6 6 0 1 0 34.01 28 Z M62 28 A6 6 0 1 0 62.01 28 Z M48 42 A6 6 0 1 0 48.01 42 Z
    M34 56 A6 6 0 1 0 34.01 56 Z M62 56 A6 6 0 1 0 62.01 56 Z"/>
</svg>)";

juce::String coloured(const char* shape, const char* colour)
{
    // Replaces every occurrence, so stroke and dot of the help sign get the same colour.
    return juce::String(shape).replace("%C", colour);
}

// Position and height are in the units of the logo's view box, and y is given as the text's
// baseline, not its top.
struct Wordmark
{
    const char* text;
    float x, baseline, height;
    juce::uint32 colour;
};

// The name as outlines of the embedded bold typeface, so it looks the same on every system.
void addWordmark(juce::DrawableComposite& art, const Wordmark& mark)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(getEmbeddedBoldTypeface().withHeight(mark.height), mark.text, mark.x, mark.baseline);
    juce::Path outline;
    glyphs.createPath(outline);
    auto path = std::make_unique<juce::DrawablePath>();
    path->setPath(outline);
    path->setFill(juce::Colour(mark.colour));
    // The composite deletes its children when it is destroyed, so ownership passes to it here.
    art.addAndMakeVisible(path.release());
}
} // namespace

namespace QMEditorArt
{
const char* svgText(Image image)
{
    // There is no default case, so compilers that check enum switches can warn when a new picture
    // is not handled. The return below the switch serves only values outside the enumerators.
    switch (image)
    {
    case Image::distributorLogo:
        return distributorLogo;
    case Image::makerLogo:
        return makerLogo;
    case Image::load:
        return load;
    case Image::save:
        return save;
    case Image::options:
        return options;
    case Image::previous:
        return previous;
    case Image::next:
        return next;
    case Image::dice:
        return dice;
    case Image::dollarWhite:
    case Image::dollarBlue:
        return dollarShape;
    case Image::helpWhite:
    case Image::helpBlue:
        return helpShape;
    }
    return distributorLogo;
}

std::unique_ptr<juce::Drawable> make(Image image)
{
    juce::String text(svgText(image));
    const bool blue = image == Image::dollarBlue || image == Image::helpBlue;
    if (text.contains("%C"))
        text = coloured(svgText(image), blue ? "#0E96CC" : "#FFFFFF");
    // Malformed text gives a null document, which is passed on as a null drawable.
    auto xml = juce::parseXML(text);
    if (xml == nullptr)
        return nullptr;
    auto art = juce::Drawable::createFromSVG(*xml);
    // The cast only looks at the object; art still owns it. A null art also casts to null, so the
    // next test covers both a failed conversion and a drawable that cannot take children.
    auto* composite = dynamic_cast<juce::DrawableComposite*>(art.get());
    if (composite == nullptr)
        return art;
    // Each name starts right of its mark: 84 against 72 here, 70 against 56 for the maker's. The
    // maker's name is black like its mark, so a single replaceColour from black recolours both.
    if (image == Image::distributorLogo)
        addWordmark(*composite, {"RUZODUDOV", 84.0f, 56.0f, 50.0f, 0xffffffff});
    else if (image == Image::makerLogo)
        addWordmark(*composite, {"ruzodudov", 70.0f, 52.0f, 50.0f, 0xff000000});
    return art;
}
} // namespace QMEditorArt
