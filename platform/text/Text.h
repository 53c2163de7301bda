#pragma once
// Text helpers for the system's UTF-16 strings: conversion, casing, trimming,
// splitting and locale-independent numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

std::u16string FromUtf8(std::string_view utf8);      // invalid bytes become U+FFFD
std::string ToUtf8(std::u16string_view text);        // lone surrogates become U+FFFD
std::u16string FromAscii(std::string_view ascii);    // byte by byte, for literals and numbers

// Simple Unicode case mapping (one UTF-16 unit to one), not only ASCII.
char16_t ToUpper(char16_t c);
char16_t ToLower(char16_t c);
std::u16string ToUpper(std::u16string_view text);
std::u16string ToLower(std::u16string_view text);
int CompareNoCase(std::u16string_view a, std::u16string_view b);  // <0, 0, >0
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
std::u16string::size_type FindNoCase(std::u16string_view text, std::u16string_view what,
                                     std::u16string::size_type from = 0);

bool IsSpace(char16_t c);
std::u16string Trim(std::u16string_view text);
std::u16string TrimLeft(std::u16string_view text);
std::u16string TrimRight(std::u16string_view text);

// Replaces every occurrence of `from` (non-empty) and returns the number replaced.
std::size_t ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to);
std::vector<std::u16string> Split(std::u16string_view text, char16_t separator);
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);

// Numbers to and from text with "." as the decimal point, whatever the locale.
std::u16string ToText(std::int64_t value);
std::u16string ToText(double value);  // shortest form that reads back exactly
std::optional<std::int64_t> ParseInt(std::u16string_view text);  // whole text, optional sign, blanks trimmed
std::optional<double> ParseDouble(std::u16string_view text);     // whole text, blanks trimmed

}  // namespace nr
