#pragma once
// The windowed program's names: the product key builds file and folder names ("%s.log",
// "%s Sessions"), the title is the application name and, under the company key, names the
// settings key.

#include <string>

inline constexpr char16_t kHLVProductKey[] = u"Tavrel";
inline constexpr char16_t kHLVProductTitle[] = u"Velmora for MSSQL & DB2";
inline constexpr char16_t kHLVCompanyKey[] = u"Korvane Technologies";
// The version text shown in captions ("%s %s" with the title).
inline constexpr char16_t kHLVProgramVersion[] = u"2.0.9";
// The resource libraries: the one shared with the maker's other programs and the program's own.
inline constexpr char16_t kHLVCommonLibrary[] = u"Parvelle";
// The language of the resources that come with the program.
inline constexpr char16_t kHLVBuiltinLanguage[] = u"English";

// Caption of the program's message boxes: the title and the version joined by a blank.
std::u16string HLVCaption();
