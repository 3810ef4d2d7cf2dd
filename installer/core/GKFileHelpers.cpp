/*
 * Converts between UTF-8 and wide strings and builds small file helpers on top. The helpers run
 * utf8ToWide mainly as a validity check, then pass the original UTF-8 to the system, so malformed
 * text is refused before it gets there. Both converters write their output only on success.
 */
#include "GKFileHelpers.h"

#include "GKLinuxPlatform.h"

#include <cstring>
#include <sys/stat.h>

namespace gk
{
// Returns 0, or -1 for malformed input. Each code point becomes one wchar_t, which is 32 bits wide
// on Linux. For E2 82 AC the lead gives 2, the next byte makes it 0x82 and the last 0x20AC.
int utf8ToWide(const std::string& utf8, std::wstring& out)
{
    std::wstring result;
    result.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n)
    {
        const unsigned char lead = p[i];
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (lead < 0x80)
            cp = lead;
        else if ((lead & 0xE0) == 0xC0)
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        else
            return -1;
        // Checked before the continuation bytes are read, so a sequence cut off at the end is
        // never read past the string.
        if (n - i - 1 < size_t(extra))
            return -1;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char c = p[i + size_t(k)];
            if ((c & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are malformed.
        if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return -1;
        result.push_back(wchar_t(cp));
        i += size_t(extra) + 1;
    }
    out = std::move(result);
    return 0;
}

// The reverse of utf8ToWide, with the same code points refused: 0x20AC becomes E2 82 AC.
int wideToUtf8(const std::wstring& wide, std::string& out)
{
    std::string result;
    result.reserve(wide.size());
    for (const wchar_t w : wide)
    {
        const auto cp = char32_t(w);
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return -1;
        if (cp < 0x80)
        {
            result.push_back(char(cp));
        }
        else if (cp < 0x800)
        {
            result.push_back(char(0xC0 | (cp >> 6)));
            result.push_back(char(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            result.push_back(char(0xE0 | (cp >> 12)));
            result.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(char(0x80 | (cp & 0x3F)));
        }
        else
        {
            result.push_back(char(0xF0 | (cp >> 18)));
            result.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            result.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    out = std::move(result);
    return 0;
}

// Directories count as existing too. stat follows symbolic links, so a link whose target is gone
// counts as missing.
bool fileExistsUtf8(const std::string& path)
{
    std::wstring wide;
    struct stat st;
    return utf8ToWide(path, wide) == 0 && !path.empty() && stat(path.c_str(), &st) == 0;
}

bool setFileAttributesUtf8(const std::string& path, uint32_t attributeWord)
{
    std::wstring wide;
    return utf8ToWide(path, wide) == 0 && GKLinuxPlatform().setAttributes(path, attributeWord);
}

bool shellOpenUtf8(const std::string& target)
{
    std::wstring wide;
    // The limit counts code points plus one for a terminator, not UTF-8 bytes.
    if (utf8ToWide(target, wide) != 0 || wide.size() + 1 > kShellOpenLimit)
        return false;
    return GKLinuxPlatform().openWithDefaultApp(target);
}

// The destination needs room for kBoundedStringLimit + 1 bytes. The full source length is
// returned, so a result above the limit tells the caller that the copy was cut.
size_t copyStringBounded(char* destination, const char* source)
{
    const size_t length = std::strlen(source);
    const size_t count = std::min(length, kBoundedStringLimit);
    std::memcpy(destination, source, count);
    destination[count] = '\0';
    return length;
}
} // namespace gk
