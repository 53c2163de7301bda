// Storing typed values through the serializer, with the read defaults of older sessions.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/NRMemorySerializer.h"
#include "model/NRVariant.h"

namespace {

// These tests write values into an in-memory serializer and read them back, checking both the
// stored entries and the value restored from them. Serialize fills the entries IsNULL, Type and
// Value, and UnSerialize rebuilds a value from whichever of them exist. Reads pass a default that
// no correct entry would hold, such as -5, so a missing entry cannot look like a right one.
TEST(VariantStorage, NullWritesNoValue) {
  CNRMemorySerializer store;
  CNRVariant null;
  null.SetType(dtNumber);
  null.Serialize(&store);
  EXPECT_EQ(store.ReadInt(u"IsNULL", -5), 1);
  EXPECT_EQ(store.ReadInt(u"Type", -5), dtNumber);
  EXPECT_EQ(store.ValueExists(u"Value"), 0);
}

TEST(VariantStorage, ValueIsWrittenAsUtf16Text) {
  CNRMemorySerializer store;
  CNRVariant("caf\xC3\xA9", teUTF8, dtText).Serialize(&store);
  EXPECT_EQ(store.ReadInt(u"IsNULL", -5), 0);
  EXPECT_EQ(store.ReadInt(u"Type", -5), dtText);
  // The UTF-8 bytes C3 A9 must arrive as the single unit U+00E9, so the text is converted before
  // it is stored.
  EXPECT_EQ(store.ReadString(u"Value", u"<none>", 0), u"caf\u00E9");
}

TEST(VariantStorage, RoundTripKeepsValueAndType) {
  const CNRVariant values[] = {
      CNRVariant(u"\u0416\u00E9 \"x\"", dtText), CNRVariant(-12.5, dtNumber),
      CNRVariant(CNRDateTime(2001, 9, 8, 7, 6, 5), dtDateTime), CNRVariant(u"", dtText),
      CNRVariant(static_cast<const void*>(nullptr), 0, dtBinary), CNRVariant()};
  for (const CNRVariant& original : values) {
    CNRMemorySerializer store;
    original.Serialize(&store);
    // The target starts with another text and type, so anything UnSerialize fails to overwrite
    // shows up.
    CNRVariant read("stale", teANSI, dtBoolean);
    read.UnSerialize(&store);
    EXPECT_EQ(read.IsNULL(), original.IsNULL());
    // Equality ignores the type when both sides are null, so the type needs its own check.
    EXPECT_EQ(read.GetType(), original.GetType());
    EXPECT_TRUE(read.IsEqual(&original));
    EXPECT_TRUE(read == original);
  }
}

// An empty optional means the entry is not written at all, which differs from writing zero or an
// empty text.
struct ReadCase {
  std::optional<int> isNull;
  std::optional<int> type;
  std::optional<std::u16string> value;
  bool expectNull;
  DataTypes expectType;
  std::u16string expectText;
};

TEST(VariantStorage, ReadDefaults) {
  const ReadCase cases[] = {
      // Nothing stored: not null, no type, the empty text.
      {std::nullopt, std::nullopt, std::nullopt, false, dtUnknown, u""},
      {std::nullopt, 2, std::nullopt, false, dtText, u""},
      {0, 3, u"12", false, dtNumber, u"12"},
      {1, 3, u"12", true, dtNumber, u""},
      // Type 0 always reads as an untyped null.
      {0, 0, u"x", true, dtUnknown, u""},
      {1, 0, std::nullopt, true, dtUnknown, u""},
      {std::nullopt, 0, u"x", true, dtUnknown, u""},
  };
  for (const ReadCase& c : cases) {
    CNRMemorySerializer store;
    // Entries are written by hand so that combinations Serialize may not produce can be read, such
    // as a null flag next to a text.
    if (c.isNull) store.WriteInt(u"IsNULL", *c.isNull);
    if (c.type) store.WriteInt(u"Type", *c.type);
    if (c.value) store.WriteString(u"Value", *c.value, 0);
    CNRVariant read("stale", teANSI, dtBoolean);
    read.UnSerialize(&store);
    SCOPED_TRACE(testing::Message() << "IsNULL " << c.isNull.value_or(-9) << " Type " << c.type.value_or(-9));
    EXPECT_EQ(read.IsNULL(), c.expectNull);
    EXPECT_EQ(read.GetType(), c.expectType);
    // A null has no text to compare, so expectText is unused in those rows.
    if (!c.expectNull) {
      EXPECT_EQ(read.GetEncoding(), teUTF16);
      EXPECT_EQ(std::u16string(read.GetWideString()), c.expectText);
    }
  }
}

}  // namespace
