/*
 * Converts between the raw bytes of file names and JUCE's files and strings. Paths are built by
 * byte concatenation so that a file still opens under its real name, while the display functions
 * cut the extension first and only then replace undecodable bytes. Names from a directory should
 * pass isAddressable before childOf puts them into a path, since later JUCE text functions decode
 * that path.
 */
#include "processor/presets/QMFileNames.h"

#include "processor/state/QMXmlMending.h"

#include <string>

namespace
{
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

// The text of these bytes as they are: JUCE copies a UTF-8 range without reading it.
juce::String textOfBytes(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    return juce::String(juce::CharPointer_UTF8(bytes.data()),
                        juce::CharPointer_UTF8(bytes.data() + bytes.size()));
}

// The returned view points into the caller's path string, which must stay alive and unmodified
// while the view is used.
std::string_view nameOf(const juce::File& file, std::string& path)
{
    path = file.getFullPathName().toStdString();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

juce::File QMFileNames::childOf(const juce::File& folder, std::string_view name)
{
    auto path = folder.getFullPathName().toStdString();
    // The root folder already ends in a slash, and a second one would make a different path text
    // for the same file.
    if (path.empty() || path.back() != '/')
        path += '/';
    path.append(name);
    return juce::File::createFileWithoutCheckingPath(textOfBytes(path));
}

juce::File QMFileNames::fromPath(std::string_view path)
{
    // front() below needs at least one character, so an empty path is answered here.
    if (path.empty())
        return juce::File::getCurrentWorkingDirectory();
    const auto absolute = path.front() == '/'
                              ? std::string(path)
                              : juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString() +
                                    "/" + std::string(path);
    // JUCE's own parsing resolves "." and ".." and doubled separators, copying the names as they are.
    return juce::File(textOfBytes(absolute));
}

bool QMFileNames::isAddressable(std::string_view name, bool isFolder)
{
    for (std::size_t i = 0; i < name.size();)
    {
        const auto lead = static_cast<unsigned char>(name[i++]);
        if (lead < 0x80)
        {
            if (lead == '/')
                return false;
            continue;
        }
        // JUCE's decoder: the lead's high bits announce up to three more bytes; it takes those that are
        // continuation bytes, where its steps along a text skip all announced bytes whatever they are.
        juce::uint32 c = lead, mask = 0x7f, bit = 0x40;
        int announced = 0;
        // Each set bit below the top one announces a byte and narrows the mask. For 0xC3 0xA9 one
        // byte is announced, the mask keeps 3 from the lead, and the loop below makes (3 << 6) |
        // 0x29 = 0xE9.
        while ((c & bit) != 0 && bit > 0x8)
        {
            mask >>= 1;
            ++announced;
            bit >>= 1;
        }
        c &= mask;
        int taken = 0;
        for (; taken < announced && i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80;
             ++taken)
            c = (c << 6) | (static_cast<unsigned char>(name[i++]) & 0x3Fu);
        const auto written = juce::CharPointer_UTF8::getBytesRequiredFor(static_cast<juce::juce_wchar>(c));
        // The length test refuses overlong forms: 0xC1 0x81 decodes to 0x41, which needs one byte,
        // not two. A lone 0xE9 before a full stop announces two bytes and takes none; it decodes
        // to 9, so it passes in a file's name but not in a folder's.
        if (c == 0 || c == '/' || written != static_cast<std::size_t>(taken + 1) ||
            (isFolder && taken < announced))
            return false;
    }
    return true;
}

bool QMFileNames::hasExtension(std::string_view name, std::string_view extension)
{
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    // An empty extension matches nothing. The size test also keeps the subtractions below from
    // wrapping; a name that is only the dot and the extension still matches.
    if (extension.empty() || name.size() < extension.size() + 1)
        return false;
    const auto tail = name.substr(name.size() - extension.size());
    if (name[name.size() - extension.size() - 1] != '.')
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (lowerAscii(tail[i]) != lowerAscii(extension[i]))
            return false;
    return true;
}

bool QMFileNames::hasExtension(const juce::File& file, std::string_view extension)
{
    std::string path;
    return hasExtension(nameOf(file, path), extension);
}

juce::String QMFileNames::shownName(const juce::File& file)
{
    std::string path;
    return shownName(nameOf(file, path));
}

// "Pad.v2.qmp" is shown as "Pad.v2", and ".qmp" stays whole.
juce::String QMFileNames::shownName(std::string_view name)
{
    // As JUCE: a full stop that begins the name begins no extension.
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return readable(name);
}

juce::String QMFileNames::shownFileName(const juce::File& file)
{
    std::string path;
    return readable(nameOf(file, path));
}

juce::String QMFileNames::readable(std::string_view bytes)
{
    if (QMXmlMending::isUtf8(bytes))
        return textOfBytes(bytes);
    std::string text;
    text.reserve(bytes.size() + 8);
    for (std::size_t at = 0; at < bytes.size();)
    {
        // A zero length marks a byte that starts no character. Only that byte is replaced, so
        // decoding resumes at the very next one and intact characters after it survive.
        const auto length = QMXmlMending::sequenceLength(bytes, at);
        if (length == 0)
        {
            text += replacementCharacter;
            ++at;
            continue;
        }
        text.append(bytes.substr(at, length));
        at += length;
    }
    return textOfBytes(text);
}
