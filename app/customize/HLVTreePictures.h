#pragma once
// The pictures of the customization page, as resource ids: the selection box of each check
// state, the node picture of each item image (normal, error and warning of every kind, then the
// views'), and the severity picture of the warnings line. The tree's image lists hold exactly
// these ids; HLVTreePictureIds lists them so that a test can see every one of them exists.

#include <cstdint>
#include <vector>

// Selection boxes: no state and nothing selected share the empty box; then mixed and all.
std::uint32_t HLVStatePicture(int checkState);

// Item image i (CHLVStepConfigTreeElement::GetImageIndex): 0-9 normal pictures of the kinds in
// image order (database, tables, table, fields, field, indexes, index, primary key, foreign
// keys, foreign key), 10-19 their error and 20-29 their warning variants, 30-35 the views'.
// 0 for an index the lists do not hold.
std::uint32_t HLVItemPicture(int imageIndex);

// The warnings line's picture of a severity (HLVSeverity); 0 draws none.
std::uint32_t HLVSeverityPicture(int severity);

// Side of the tree's pictures and of the warnings line's, in pixels.
inline constexpr int kTreePictureSize = 16;
inline constexpr int kSeverityPictureSize = 32;

// Every id the state list, the item list and the warnings line can ask for.
std::vector<std::uint32_t> HLVTreePictureIds();
std::vector<std::uint32_t> HLVSeverityPictureIds();
