#pragma once
// Quoting of names and text values in the SQL the engine builds.

#include <string>
#include <string_view>

namespace nrdb2 {

// "name" with every double quote inside doubled.
std::u16string QuoteName(std::u16string_view name);
// 'text' with every apostrophe inside doubled.
std::u16string QuoteLiteral(std::u16string_view text);
// The text with every apostrophe doubled, without the enclosing apostrophes.
std::u16string DoubleApostrophes(std::u16string_view text);
// Reads one SQL string literal ('it''s' gives it's). Text that is not exactly one
// literal comes back unchanged.
std::u16string UnquoteLiteral(std::u16string_view text);

}  // namespace nrdb2
