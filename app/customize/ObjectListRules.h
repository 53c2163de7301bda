#pragma once
// The rules of the list panes of the fields, indexes and foreign keys folders, and the texts
// of the index and foreign-key panes, apart from their widgets.

#include <cstdint>
#include <string>
#include <vector>

namespace object_list_rules {

// Images of a list row: 0 correct, 1 warning, 2 error; a primary-key index adds kPrimaryKeyImages.
inline constexpr int kCorrectImage = 0;
inline constexpr int kWarningImage = 1;
inline constexpr int kErrorImage = 2;
inline constexpr int kPrimaryKeyImages = 3;

int ImageFor(std::int32_t correctCode);

struct ListRow {
  std::size_t index;  // position in the list of objects handed in
  int image;
};
// The selected objects in list order, errors first, then warnings, then the correct ones;
// unselected objects are not listed. `codes` and `selected` run in parallel.
std::vector<ListRow> OrderForList(const std::vector<std::int32_t>& codes, const std::vector<bool>& selected);

// Resource text of a referential action (0 NO ACTION ... 4 SET DEFAULT); 0 for any other code,
// which leaves the action box empty.
std::uint32_t ActionTextId(int action);

// "%s.%s -> %s.%s": one column pair of a foreign key.
std::u16string KeyPairText(const std::u16string& table, const std::u16string& field, const std::u16string& refTable,
                           const std::u16string& refField);

}  // namespace object_list_rules
