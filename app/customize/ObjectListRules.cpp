/*
 * Orders and labels the rows of the object lists.
 */
#include "app/customize/ObjectListRules.h"

#include "platform/text/Format.h"

namespace object_list_rules {

int ImageFor(std::int32_t code) {
  if (code == 0) return kCorrectImage;
  // 100 is still an error; warnings start at 101.
  return code > 100 ? kWarningImage : kErrorImage;
}

std::vector<ListRow> OrderForList(const std::vector<std::int32_t>& codes, const std::vector<bool>& selected) {
  std::vector<ListRow> rows;
  // One pass per image keeps the list order inside each group: codes 0, 102, 2, all selected, give
  // the indexes 2, 1, 0.
  for (int pass : {kErrorImage, kWarningImage, kCorrectImage}) {
    for (std::size_t i = 0; i < codes.size() && i < selected.size(); ++i) {
      // A negative code is not listed, even when selected.
      if (selected[i] && codes[i] >= 0 && ImageFor(codes[i]) == pass) rows.push_back({i, pass});
    }
  }
  return rows;
}

// Actions 0 to 4 map to 5090 to 5094.
std::uint32_t ActionTextId(int action) { return action >= 0 && action <= 4 ? 5090u + static_cast<std::uint32_t>(action) : 0u; }

std::u16string KeyPairText(const std::u16string& table, const std::u16string& field, const std::u16string& refTable,
                           const std::u16string& refField) {
  return nr::Format(u"%s.%s -> %s.%s", table, field, refTable, refField);
}

}  // namespace object_list_rules
