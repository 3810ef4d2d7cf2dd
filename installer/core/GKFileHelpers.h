#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Free helpers for UTF-8 paths and texts.
namespace gk
{
constexpr size_t kShellOpenLimit = 1024;
constexpr size_t kBoundedStringLimit = 1024;

// Strict conversions; 0 on success, -1 (out unchanged) for malformed input.
int utf8ToWide(const std::string& utf8, std::wstring& out);
int wideToUtf8(const std::wstring& wide, std::string& out);

bool fileExistsUtf8(const std::string& path);
bool setFileAttributesUtf8(const std::string& path, uint32_t attributeWord);

// Opens a document or web address with the desktop; texts of more than 1023 characters are refused.
bool shellOpenUtf8(const std::string& target);

// Copies at most 1024 bytes and a zero byte into a buffer of 1025; returns the source's full length.
size_t copyStringBounded(char* destination, const char* source);
} // namespace gk
