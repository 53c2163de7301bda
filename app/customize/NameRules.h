#pragma once
// The destination-name check of the table, index and foreign-key panes. A typed name is trimmed
// before anything else, so what is compared is what is stored: " Orders" beside "Orders" is the
// same destination table. An empty name is refused; the siblings' names are compared without
// regard to letter case, as the destination servers compare identifiers.

#include <string>
#include <string_view>
#include <vector>

namespace name_rules {

enum class NameVerdict {
  Accepted,
  Empty,      // nothing but blanks was typed
  Duplicate,  // a sibling already carries the name
};

struct NameCheck {
  NameVerdict verdict = NameVerdict::Accepted;
  std::u16string name;  // the trimmed name: what Save stores when accepted
};

// `siblingNames` are the destination names of the other objects of the same folder (the object
// being renamed is not among them).
NameCheck CheckSiblingName(std::u16string_view typed, const std::vector<std::u16string>& siblingNames);

}  // namespace name_rules
