/*
 * Trims a typed name, then compares it with the siblings' names.
 */
#include "app/customize/NameRules.h"

#include "platform/text/Text.h"

namespace name_rules {

NameCheck CheckSiblingName(std::u16string_view typed, const std::vector<std::u16string>& siblingNames) {
  NameCheck check;
  check.name = nr::Trim(typed);
  if (check.name.empty()) {
    check.verdict = NameVerdict::Empty;
    return check;
  }
  for (const std::u16string& sibling : siblingNames) {
    // The sibling is trimmed too, so stray blanks in a stored name do not hide a duplicate.
    if (nr::EqualsNoCase(nr::Trim(sibling), check.name)) {
      check.verdict = NameVerdict::Duplicate;
      break;
    }
  }
  return check;
}

}  // namespace name_rules
