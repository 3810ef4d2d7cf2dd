/*
 * Tests the GKData byte buffer and the gk helpers for strings, UTF-8, shell opening and file
 * attributes. Buffers are filled from literal strings, changed or sent through a file in a
 * TempFolder, and compared byte by byte. Refused calls are checked for their return value and, in
 * several tests, for leaving the buffer, output string or disk as it was.
 */
#include "GKData.h"
#include "GKFileHelpers.h"
#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace installer_test;

// The second argument of resize decides whether old bytes survive: with true, growing to 6 keeps
// the 7 and zeroes the added bytes; with false, even shrinking to 2 clears it.
TEST(GKData, ResizeRefusesZeroAndTheCurrentSizeAndKeepsBytes)
{
    GKData data(4);
    ASSERT_EQ(data.getSize(), 4u);
    EXPECT_EQ(data.getData()[3], 0);
    data.getData()[0] = 7;
    EXPECT_FALSE(data.resize(4, false));
    EXPECT_FALSE(data.resize(0, false));
    EXPECT_EQ(data.getSize(), 4u);
    EXPECT_EQ(data.getData()[0], 7);

    EXPECT_TRUE(data.resize(6, true));
    EXPECT_EQ(data.getData()[0], 7);
    EXPECT_EQ(data.getData()[5], 0);
    EXPECT_TRUE(data.resize(2, false));
    EXPECT_EQ(data.getData()[0], 0);

    data.clear();
    EXPECT_EQ(data.getSize(), 0u);
    EXPECT_EQ(data.getData(), nullptr);
}

// The number is the offset in the target. Four bytes at 4 end exactly at 8 and fit; at 5 they
// would need 9.
TEST(GKData, CopyFromRefusesToRunPastTheEnd)
{
    GKData target(8);
    const GKData source = toData(std::string("abcd"));
    EXPECT_TRUE(target.copyFrom(&source, 4));
    EXPECT_EQ(target.getData()[4], 'a');
    EXPECT_EQ(target.getData()[7], 'd');
    EXPECT_FALSE(target.copyFrom(&source, 5));
    // This offset plus 4 wraps round to 2, so comparing the sum with the size would let the copy
    // through.
    EXPECT_FALSE(target.copyFrom(&source, UINT64_MAX - 1));
    // A null source means nothing to copy, which succeeds even with an offset past the end;
    // appendData refuses null instead.
    EXPECT_TRUE(target.copyFrom(nullptr, 100));
    EXPECT_EQ(target.getSize(), 8u);
}

TEST(GKData, AppendData)
{
    GKData data = toData(std::string("ab"));
    const GKData empty;
    EXPECT_FALSE(data.appendData(nullptr));
    EXPECT_FALSE(data.appendData(&empty));
    EXPECT_EQ(data.getSize(), 2u);
    const GKData tail = toData(std::string("cd"));
    EXPECT_TRUE(data.appendData(&tail));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getData()), 4), "abcd");
}

TEST(GKData, SaveAndLoadFiles)
{
    TempFolder folder;
    const std::string path = folder / "data.bin";
    const GKData empty;
    EXPECT_FALSE(empty.saveToFile(path, false));
    EXPECT_FALSE(std::filesystem::exists(path));

    const GKData head = toData(std::string("0123"));
    const GKData tail = toData(std::string("4567"));
    EXPECT_TRUE(head.saveToFile(path, false));
    EXPECT_TRUE(tail.saveToFile(path, true));
    EXPECT_EQ(readText(path), "01234567");
    EXPECT_FALSE(head.saveToFile("", false));
    EXPECT_FALSE(head.saveToFile(folder / "missing/data.bin", false));

    GKData whole;
    EXPECT_TRUE(whole.loadFromFile(path, 2));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(whole.getData()), whole.getSize()), "234567");
    GKData none;
    // Offset 8 is the end of the eight-byte file; with nothing left to read, loading fails.
    EXPECT_FALSE(none.loadFromFile(path, 8));
    EXPECT_FALSE(none.loadFromFile(folder / "missing.bin", 0));
}

TEST(GKData, LoadRangeBounds)
{
    TempFolder folder;
    const std::string path = folder / "range.bin";
    writeBytes(path, bytesOf("abcdefgh"));
    struct Case
    {
        uint64_t count, offset;
        bool ok;
        const char* bytes;
    };
    const Case cases[] = {
        {3, 5, true, "fgh"},    // ends exactly at the end of the file
        {4, 5, false, nullptr}, // one byte more
        {0, 0, false, nullptr}, // nothing to read
        {8, 0, true, "abcdefgh"},
        {1, UINT64_MAX, false, nullptr},
        {UINT64_MAX, 1, false, nullptr}, // offset plus count wraps
    };
    for (const Case& c : cases)
    {
        GKData data;
        EXPECT_EQ(data.loadRange(path, c.count, c.offset), c.ok) << c.count << "@" << c.offset;
        // On refusal bytes is null, and comparing a std::string with a null pointer is undefined.
        if (c.ok)
        {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getData()), data.getSize()), c.bytes);
        }
    }
    GKData missing;
    EXPECT_FALSE(missing.loadRange(folder / "none.bin", 1, 0));
}

TEST(GKFileHelpers, CopyStringBounded)
{
    std::string source(2000, 'x');
    source[1023] = 'y';
    source[1024] = 'z';
    std::vector<char> destination(1025, '#');
    // The result is the full source length, 2000, although at most 1024 characters and a
    // terminator are stored; the z at index 1024 is where the terminator goes.
    EXPECT_EQ(gk::copyStringBounded(destination.data(), source.c_str()), 2000u);
    EXPECT_EQ(destination[1023], 'y');
    EXPECT_EQ(destination[1024], '\0');

    char small[8];
    EXPECT_EQ(gk::copyStringBounded(small, "abc"), 3u);
    EXPECT_STREQ(small, "abc");
}

TEST(GKFileHelpers, Utf8Conversions)
{
    std::wstring wide = L"keep";
    EXPECT_EQ(gk::utf8ToWide("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB9", wide), 0);
    EXPECT_EQ(wide, L"Gr\u00FC\u00DF \U0001F3B9");
    std::string back;
    EXPECT_EQ(gk::wideToUtf8(wide, back), 0);
    EXPECT_EQ(back, "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB9");

    // Truncated, overlong, surrogate and stray continuation bytes are malformed; the output is untouched.
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\x80", "ab\xF8\x88\x80\x80\x80"})
    {
        std::wstring out = L"keep";
        EXPECT_EQ(gk::utf8ToWide(bad, out), -1) << bad;
        EXPECT_EQ(out, L"keep");
    }
    std::string out = "keep";
    // A lone surrogate has no UTF-8 form, so the conversion fails and leaves the output alone.
    EXPECT_EQ(gk::wideToUtf8(std::wstring(1, wchar_t(0xD800)), out), -1);
    EXPECT_EQ(out, "keep");
}

TEST(GKFileHelpers, ShellOpenRefusesOverlongAndOptionLikeTargetsWithoutRunningAnything)
{
    EXPECT_FALSE(gk::shellOpenUtf8(std::string(1024, 'a')));
    // The limit counts wide characters: 1024 two-byte characters are one too many.
    std::string wideOk;
    for (int i = 0; i < 1024; ++i)
        wideOk += "\xC3\xA9";
    EXPECT_FALSE(gk::shellOpenUtf8(wideOk));
    // A leading dash could be read as an option by the program that opens the target.
    EXPECT_FALSE(gk::shellOpenUtf8("--help"));
    EXPECT_FALSE(gk::shellOpenUtf8(""));
    EXPECT_FALSE(gk::shellOpenUtf8("\xC3"));
}

TEST(GKFileHelpers, FileExistsAndAttributes)
{
    TempFolder folder;
    const std::string path = folder / "file.txt";
    EXPECT_FALSE(gk::fileExistsUtf8(path));
    EXPECT_FALSE(gk::setFileAttributesUtf8(path, 0x80));
    writeBytes(path, bytesOf("x"));
    EXPECT_TRUE(gk::fileExistsUtf8(path));
    EXPECT_TRUE(gk::fileExistsUtf8(folder.path().string()));
    // The low nine bits of 0x81A4 are octal 0644, the mode expected below.
    EXPECT_TRUE(gk::setFileAttributesUtf8(path, 0x81A4));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0644));
}
