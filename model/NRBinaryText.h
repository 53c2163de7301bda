#pragma once
// Text in a binary column has one form: its UTF-16 units, little-endian, two bytes each. It is
// what a text value's own bytes are (text is held as UTF-16), what a value keeps when its type
// is set to binary, and how a byte array and a string convert into each other. Every writer of
// a text into a binary column and every reader of a binary value into a text column goes
// through these, so that a text copied into a binary column and back is the same text,
// whatever characters it holds.

#include <cstdint>
#include <string>
#include <vector>

#include "model/NRModelTypes.h"

class CNRVariant;

// The bytes a value gives a binary column: a binary value's own bytes, any other value's text
// as UTF-16LE. Empty for a NULL.
std::vector<std::uint8_t> NRBinaryBytes(const CNRVariant& value);
// The text a value gives a text column: a binary value's bytes read as UTF-16LE units (an odd
// last byte is a unit of its own), any other value's text.
std::u16string NRBinaryText(const CNRVariant& value);
// Whether a binary value holds the binary form of a text value (both ways round); false when
// neither side is binary or neither is text.
bool NRSameBinaryText(const CNRVariant& a, const CNRVariant& b);
// The value takes another class, as a value written into a column of that class does: a text
// and a binary value change class through the binary form above, so that a text put into a
// binary column reads back as the same text; any other change keeps the bytes.
void NRTakeValueClass(CNRVariant& value, DataTypes type);
