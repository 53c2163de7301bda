#pragma once
// Between the data-access layer's values and the system's typed values, and the guard that
// turns a failure of the layer into the engine's error.

#include <cstdint>
#include <string>
#include <utility>

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Link.h"

class CNRVariant;

namespace nrdb2 {

// Runs a call into the layer; a failure it reports becomes CNRDB2Exception with its description.
template <typename Call>
auto LinkCall(Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const LinkError& error) {
    throw CNRDB2Exception(error.description, 0);
  }
}

// A read value as the typed value the engine hands out.
void ReadValue(const LinkValue& value, CNRVariant& out);
void ReadValue(const LinkView& value, CNRVariant& out);
// A catalog value as text (empty for null).
std::u16string ValueText(const LinkValue& value);
// A catalog or count value as an integer (0 when it is none).
std::int64_t ValueInteger(const LinkValue& value);
// A number text with "." as its decimal point.
std::u16string DecimalText(std::u16string text);

}  // namespace nrdb2
