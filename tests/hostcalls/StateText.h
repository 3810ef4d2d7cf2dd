#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zezi::hostcalls
{
/** The plug-in's state chunk as its processor writes it: "VC2!", the text's size without its terminating zero
    (32 bits, little-endian), the XML text and its zero, then whatever a wrapper appends. */
class StateText
{
public:
    /** The value of an attribute of the root element; none when the chunk or the attribute is missing. */
    static std::optional<std::string> rootAttribute(const std::vector<char>& chunk, const std::string& name);

    /** The chunk with the root element's attribute set to this value (added when missing), the wrapper's
        suffix kept. Empty when the chunk is not one of the plug-in's. */
    static std::vector<char> withRootAttribute(const std::vector<char>& chunk, const std::string& name,
                                               const std::string& value);

    /** The chunk holding this XML text instead of its own (a preset file's), the wrapper's suffix kept. Empty
        when the chunk is not one of the plug-in's. */
    static std::vector<char> withXml(const std::vector<char>& chunk, const std::string& xml);
};
} // namespace zezi::hostcalls
