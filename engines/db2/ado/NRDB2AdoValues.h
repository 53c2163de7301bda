#pragma once
// Between the engine's link values and the ADO layer's variants, and ADO errors as link errors.

#include <utility>

#include "engines/db2/NRDB2Link.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Variant.h"

namespace nrdb2 {

LinkValue FromVariant(const ado::Variant& value);
LinkValue FromVariant(ado::Variant&& value);  // moves a text out instead of copying it
ado::Variant ToVariant(const LinkValue& value);
// As ToVariant, written into `out` (its text keeps its allocation).
void WriteVariant(const LinkValue& value, ado::Variant& out);
// As FromVariant, written into `out`: a text changes places with the one `out` held, so
// neither is copied and both allocations stay in use row after row; `value` is left empty.
void TakeVariant(ado::Variant& value, LinkValue& out);
// A plain variant seen as the link value FromVariant would give; false for a kind a view
// does not show.
bool ViewVariant(const ado::VariantView& value, LinkView& out);

// Runs a call into the ADO layer; its errors leave as LinkError with description and HRESULT.
template <typename Call>
auto AdoCall(Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const ado::Error& error) {
    throw LinkError{error.Description(), error.HResult()};
  }
}

}  // namespace nrdb2
