#include "WizardText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

using namespace wizard;

namespace
{
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}
} // namespace

TEST(InstallerWrapText, BreaksAtTheLastBlankOfEachWindow)
{
    // 150 characters: words of four letters and a blank.
    std::string paragraph;
    while (paragraph.size() < 150)
        paragraph += "word ";
    paragraph.resize(150);
    const std::string wrapped = wrapText(paragraph);
    ASSERT_EQ(wrapped.size(), paragraph.size());
    for (const std::string& line : lines(wrapped))
        EXPECT_LE(line.size(), 72u) << line;
    // Every break replaced the last blank of its 72-character window.
    EXPECT_EQ(lines(wrapped)[0].size(), 69u);
    EXPECT_EQ(lines(wrapped)[1].size(), 69u);
    EXPECT_EQ(lines(wrapped).size(), 3u);
}

TEST(InstallerWrapText, Cases)
{
    const std::string token(100, 'x');
    struct Case
    {
        std::string text, wrapped;
    };
    const Case cases[] = {
        {"", ""},
        {"short line", "short line"},
        // The last line is never broken when it fits.
        {std::string(70, 'a') + " b", std::string(70, 'a') + " b"},
        {std::string(71, 'a') + " b", std::string(71, 'a') + "\nb"},
        {std::string(72, 'a') + " b", std::string(72, 'a') + " b"},
        // Existing line ends stay, and the window starts again after them.
        {"a b\nc d", "a b\nc d"},
        // A CR before an LF counts as a column of the line.
        {std::string(69, 'c') + " d\r\nx", std::string(69, 'c') + "\nd\r\nx"},
        {std::string(68, 'c') + " d\r\nx", std::string(68, 'c') + " d\r\nx"},
        // A token longer than the window stays whole; the next break is looked for 73 further on.
        {token + " tail words", token + " tail words"},
        {"a " + token + " b", "a\n" + token + " b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapText(c.text), c.wrapped) << c.text;
}

TEST(InstallerBreakLines, Cases)
{
    struct Case
    {
        std::string text;
        size_t columns;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 10, {}},
        {"   ", 10, {}},
        {"fits", 10, {"fits"}},
        {"exactly 10", 10, {"exactly 10"}},
        // At the last blank that fits, which may stand just past the line; blanks at a break go.
        {"one two three", 10, {"one two", "three"}},
        {"abcdefghij klm", 10, {"abcdefghij", "klm"}},
        {"ab   cd   efghijk", 6, {"ab", "cd", "efghij", "k"}},
        // Through a slash, when that makes the longer line.
        {"see /usr/local/lib/x", 10, {"see /usr/", "local/lib/", "x"}},
        {"/aaaa/bbbbbbbb", 10, {"/aaaa/", "bbbbbbbb"}},
        // A run without either is cut.
        {"abcdefghijklmnopqrstuvwxy", 10, {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {"abc", 0, {}},
    };
    for (const Case& c : cases)
    {
        const auto lines = breakLines(c.text, c.columns);
        EXPECT_EQ(lines, c.lines) << c.text;
        for (const auto& line : lines)
            EXPECT_LE(line.size(), c.columns) << c.text;
    }
}

TEST(InstallerExtractLink, Cases)
{
    struct Case
    {
        std::string line, link;
    };
    const Case cases[] = {
        {"no link here", ""},
        {"see www.example.com/a.html now", "    www.example.com/a.html"},
        {"http://x.org/a.htm and more", "http://x.org/a.htm"},
        {"go to https://x.org/p.html", "      https://x.org/p.html"},
        {"www.x.org without an end", ""},
        {"ends.html but no start", ""},
        // http:// is looked for before https:// and www.
        {"www.a.org/x.html http://b.org/y.html", "                 http://b.org/y.html"},
        // An end before the start: the link runs to the end of the line.
        {"a.html then www.b.org/rest", "            www.b.org/rest"},
        {"https://a.org/b.htm.html", "https://a.org/b.htm.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extractLink(c.line), c.link) << c.line;
}

TEST(InstallerReplaceAll, Cases)
{
    EXPECT_EQ(replaceAll("C:/Plugins/VST", "/", "\\"), "C:\\Plugins\\VST");
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("abab", "ab", "b"), "bb");
    EXPECT_EQ(replaceAll("none", "/", "\\"), "none");
    // A replacement that holds what it replaces would never end: the text stays as it is.
    EXPECT_EQ(replaceAll("a/b", "/", "//"), "a/b");
    EXPECT_EQ(replaceAll("a/b", "", "x"), "a/b");
}

TEST(InstallerScrollWheel, TallContainersScrollByASmallerShare)
{
    EXPECT_FLOAT_EQ(scaleWheelDistance(2000.0f, 1.0f), 0.3875f);
    EXPECT_FLOAT_EQ(scaleWheelDistance(2000.0f, -2.0f), -0.775f);
    EXPECT_FLOAT_EQ(scaleWheelDistance(600.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(scaleWheelDistance(46.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(scaleWheelDistance(0.0f, 0.5f), 0.5f);
    EXPECT_EQ(scaleWheelDistance(NAN, 1.0f), 0.0f);
    EXPECT_EQ(scaleWheelDistance(2000.0f, INFINITY), 0.0f);
    EXPECT_TRUE(std::isfinite(scaleWheelDistance(3.4e38f, 1.0f)));
}

TEST(InstallerProgress, WholePercentsInSinglePrecision)
{
    struct Case
    {
        int32_t done, count, percent;
    };
    const Case cases[] = {{1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {1, 4, 25},  {3, 4, 75},
                          {0, 0, 0},  {1, 0, 0},  {0, 5, 0},   {7, 7, 100}, {1, 7, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(installPercent(c.done, c.count), c.percent) << c.done << "/" << c.count;
}
