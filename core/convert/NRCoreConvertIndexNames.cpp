/*
 * Renames indexes in place so that no two in the whole database description share a name. One pass
 * over tables and indexes keeps a set of the upper-cased names given out so far. A name that is
 * overlong or already in the set is rebuilt from table and index name, and Fit trims it by UTF-8
 * size.
 */
#include "core/convert/NRCoreConvertIndexNames.h"

#include <cstdint>
#include <set>
#include <string>

#include "model/NRDatabaseInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Text.h"

namespace nr_convert {
namespace {

std::size_t Utf8Bytes(std::u16string_view text) { return nr::ToUtf8(text).size(); }

// text cut at a character boundary so that it and suffix together take at most maxBytes.
std::u16string Fit(std::u16string text, const std::u16string& suffix, std::size_t maxBytes) {
  // With maxBytes 10 and the suffix "_2", 8 bytes remain for text.
  const std::size_t room = maxBytes > Utf8Bytes(suffix) ? maxBytes - Utf8Bytes(suffix) : 0;
  while (Utf8Bytes(text) > room) {
    text.pop_back();
    // Never half a surrogate pair.
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
  }
  return text + suffix;
}

}  // namespace

void MakeIndexNamesUnique(CNRDatabaseInfo* database, std::size_t maxBytes) {
  std::set<std::u16string> taken;  // upper-cased
  auto take = [&](const std::u16string& name) { return taken.insert(nr::ToUpper(name)).second; };
  auto free = [&](const std::u16string& name) { return !taken.count(nr::ToUpper(name)); };
  for (CNRTableInfo* table : database->m_Tables) {
    if (!table) continue;
    for (CNRIndexInfo* index : table->m_Indexes) {
      if (!index) continue;
      const std::u16string name = index->GetName();
      // Length is tested first, so an overlong name is never reserved.
      if (Utf8Bytes(name) <= maxBytes && take(name)) continue;
      const std::u16string base = table->GetName() + u"_" + name;
      std::u16string candidate = Fit(base, std::u16string(), maxBytes);
      // Each try cuts base afresh, so the number always stays whole.
      for (std::int64_t n = 2; !free(candidate); ++n) candidate = Fit(base, u"_" + nr::ToText(n), maxBytes);
      take(candidate);
      index->SetName(candidate);
    }
  }
}

}  // namespace nr_convert
