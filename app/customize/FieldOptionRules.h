#pragma once
// The rules of the field pane, apart from its widgets: which field-type map serves a destination
// kind, when the length and scale boxes show, and the checks of a typed length and scale.

#include <memory>
#include <string>
#include <string_view>

#include "model/NRModelTypes.h"

class CNRCoreFieldTypeMapping;
struct _FIELDTYPESMAP;

namespace field_option_rules {

// Texts the pane shows for a refused value.
enum Message : int {
  kDuplicateFieldName = 4150,
  kEmptyFieldName = 4156,
  kLengthNotAboveScale = 4157,
  kLengthZero = 4158,
  kDropIndexesQuestion = 4159,
  kLengthAboveMaximum = 4162,
};

// The type map of a destination kind, or null where the kind offers no choice of types (12, 22
// and kinds without a map). The MySQL, PostgreSQL and MS SQL Server maps take the version text.
std::unique_ptr<CNRCoreFieldTypeMapping> NewTypeMapping(DBTypes destinationKind, const std::u16string& version);

// The integer a text starts with, as the C library reads it: blanks, sign, digits; 0 otherwise.
int LeadingInt(std::u16string_view text);

struct LengthControls {
  bool showLength = false;
  bool showScale = false;
  bool lengthEnabled = true;  // false when the type's length is fixed
};
// When a field is shown: the boxes appear only for a mapped type that takes a length (or that the
// map lacks), the scale only beside a length.
LengthControls ControlsOnBinding(bool hasMappedType, const _FIELDTYPESMAP* row, bool fieldHasScale);
// After a type is chosen: a type without a length hides both boxes' length part.
LengthControls ControlsOnTypeChoice(const _FIELDTYPESMAP& row, bool fieldHasScale);

// A keystroke in the length box.
enum class TypedLength { Nothing, Pending, Zero, AboveMaximum };
TypedLength CheckTypedLength(std::u16string_view lengthText, const _FIELDTYPESMAP* row);

// The length when the user leaves the box or the field.
enum class LengthVerdict { Empty, NotAboveScale, Accepted };
LengthVerdict ValidateLength(std::u16string_view lengthText, std::u16string_view scaleText, bool scaleShown);

// A keystroke in the scale box. A refused scale leaves the field's own scale in the box.
enum class TypedScale { Nothing, Refused, Accepted };
TypedScale CheckTypedScale(std::u16string_view lengthText, std::u16string_view scaleText);

}  // namespace field_option_rules
