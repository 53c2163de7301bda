#pragma once
// The name check of the panes that rename a table, an index or a foreign key: the name as it
// will be stored (trimmed) may not be empty and may not equal, in any letter case, the name of
// another object under the same folder. The typed text is trimmed before the comparison, so
// " Orders" beside "Orders" is the clash it would become once stored; a sibling is compared by
// its object's name, not by its display text, so a filter mark does not hide a clash.

#include <string>

class CHLVStepConfigTreeElement;

struct HLVNameCheck {
  enum class Result { Accepted, Empty, Clash };
  Result result = Result::Accepted;
  std::u16string name;  // the trimmed name to store when accepted
};

HLVNameCheck HLVCheckSiblingName(CHLVStepConfigTreeElement& element, const std::u16string& typed);

// The element's sibling (not the element itself) whose name equals the given one without
// regard to case; null when none.
CHLVStepConfigTreeElement* HLVFindSiblingByName(CHLVStepConfigTreeElement& element, const std::u16string& name);
