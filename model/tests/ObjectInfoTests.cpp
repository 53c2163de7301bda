/*
 * Checks the shared behaviour of CNRObjectInfo through a minimal concrete subclass, together with
 * the section store it is written to and read from. A name or type is kept as it was set and
 * shaped by the case mode when a getter reads it, so several tests switch the mode to see what is
 * really stored. Every test builds its own objects and serializers, so nothing carries over
 * between tests.
 */
#include <gtest/gtest.h>

#include <set>

#include "model/NRMemorySerializer.h"
#include "model/NRObjectInfo.h"

namespace {

class TestObject : public CNRObjectInfo {
 public:
  TestObject() = default;
  TestObject(const TestObject& other) = default;
  CNRObjectInfo* Clone(int) override { return new TestObject(*this); }
  // Compares the names as shaped by each object's case mode, so "OrderID" in mode 3 equals a
  // stored "order_i_d" in mode 0.
  bool operator==(CNRObjectInfo& other) override { return GetName() == other.GetName(); }
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }
};

// A limit of 5 gives TruncateName something to cut; TestObject without this override leaves an
// eight-letter name whole.
class LimitedName : public TestObject {
 public:
  std::int32_t GetMaxNameLength() override { return 5; }
};

}  // namespace

// Mode 3 lowers capitals and puts an underscore before each one, except at the start or after an
// existing underscore: "OrderID" gives "order_i_d", "My_Table" gives "my_table". Mode 1 maps
// letter by letter, so "ß" stays. An unlisted mode such as 7 leaves the name alone.
TEST(ObjectInfo, CaseModeShapesNames) {
  struct Case {
    std::u16string name;
    std::int16_t mode;
    std::u16string shaped;
  } cases[] = {
      {u"OrderID", 3, u"order_i_d"}, {u"My_Table", 3, u"my_table"}, {u"ABC", 3, u"a_b_c"},
      {u"order2Items", 3, u"order2_items"}, {u"", 3, u""}, {u"Größe", 1, u"GRÖßE"},
      {u"MiXed", 2, u"mixed"}, {u"MiXed", 0, u"MiXed"}, {u"MiXed", 7, u"MiXed"},
  };
  for (const auto& c : cases) {
    TestObject o;
    o.SetName(c.name);
    o.SetCaseMode(c.mode);
    EXPECT_EQ(o.GetName(), c.shaped) << c.mode;
  }
}

TEST(ObjectInfo, CaseModeShapesTypesOnlyInModesOneAndTwo) {
  TestObject o;
  o.SetType(u"  varChar \t");
  o.SetTypeMapped(u" Int ");
  o.SetName(u"  Padded ");
  EXPECT_EQ(o.GetType(), u"varChar");
  EXPECT_EQ(o.GetTypeMapped(), u"Int");
  EXPECT_EQ(o.GetName(), u"  Padded ");  // names keep their blanks
  o.SetCaseMode(1);
  EXPECT_EQ(o.GetType(), u"VARCHAR");
  EXPECT_EQ(o.GetTypeName(), u"VARCHAR");
  EXPECT_EQ(o.GetTypeMapped(), u"INT");
  // Leaving mode 1 brings the original casing back, so the upper case was never stored.
  o.SetCaseMode(3);
  EXPECT_EQ(o.GetType(), u"varChar");
}

TEST(ObjectInfo, IdentityIsFreshButCopiesKeepIt) {
  TestObject a, b;
  EXPECT_NE(a.GetID(), b.GetID());
  EXPECT_EQ(a.GetID().size(), 38u);
  a.SetName(u"T");
  a.m_nAliasMark = 4;
  std::unique_ptr<CNRObjectInfo> copy(a.Clone(0));
  EXPECT_EQ(copy->GetID(), a.GetID());
  EXPECT_EQ(copy->m_nAliasMark, 4);
}

TEST(ObjectInfo, SerializeRoundTripAndReadDefaults) {
  TestObject o;
  o.SetName(u"Orders");
  o.SetSrcName(u"dbo.Orders");
  o.SetType(u"INT");
  o.SetLength(10);
  o.SetScaleMapped(2);
  o.SetSelected(0);
  o.SetCaseMode(-1);
  o.SetCorrect(nrteNameTooLong);
  CNRMemorySerializer s;
  s.OpenSection(u"Obj", 1);
  // Serialize writes into the section that is open, so one must be opened first. Flag 1 creates a
  // section, flag 0 only enters an existing one.
  o.Serialize(&s);
  s.Rewind();
  s.OpenSection(u"Obj", 0);
  TestObject back;
  back.UnSerialize(&s, nullptr);
  EXPECT_EQ(back.GetName(), u"Orders");
  EXPECT_EQ(back.GetSrcName(), u"dbo.Orders");
  EXPECT_EQ(back.GetLength(), 10);
  EXPECT_EQ(back.GetScaleMapped(), 2);
  EXPECT_EQ(back.GetSelected(), 0);
  EXPECT_EQ(back.GetCaseMode(), -1);
  EXPECT_EQ(back.GetCorrect(), nrteNameTooLong);
  EXPECT_NE(back.GetID(), o.GetID());  // IDs are never stored

  // Read defaults: missing keys keep Length at -1 and give State 0, not the constructor's 1.
  CNRMemorySerializer bare;
  bare.OpenSection(u"Options", 1);
  bare.WriteString(u"SrcName", u"OldPlace", 0);
  bare.CloseSection();
  bare.OpenSection(u"Common", 1);
  bare.CloseSection();
  TestObject old;
  // No enclosing section is open here, so the sections are looked up at the top level.
  old.UnSerialize(&bare, nullptr);
  EXPECT_EQ(old.GetLength(), -1);
  EXPECT_EQ(old.GetState(), 0);
  EXPECT_EQ(old.GetSelected(), 1);
  EXPECT_EQ(old.GetSrcName(), u"OldPlace");  // source name of the older layout

  bare.Rewind();
  bare.OpenSection(u"Common", 0);
  bare.WriteString(u"SrcName", u"NewPlace", 0);
  // Leaves "Common" again; the read has to start from the top level to find both sections.
  bare.Rewind();
  old.UnSerialize(&bare, nullptr);
  EXPECT_EQ(old.GetSrcName(), u"NewPlace");  // "Common" wins
}

TEST(ObjectInfo, CopyCommonPropertiesTakesShapedNameAndKeepsIdentity) {
  TestObject from, to;
  from.SetName(u"OrderID");
  from.SetCaseMode(3);
  from.SetSrcName(u"src");
  from.SetLengthMapped(7);
  to.CopyCommonProperties(&from);
  EXPECT_EQ(to.GetCaseMode(), 3);
  EXPECT_EQ(to.GetLengthMapped(), 7);
  // Mode 0 shows the stored text: the copy took "order_i_d", not "OrderID".
  to.SetCaseMode(0);
  EXPECT_EQ(to.GetName(), u"order_i_d");
  EXPECT_NE(to.GetID(), from.GetID());
  EXPECT_EQ(to.GetSrcName(), u"");
}

TEST(ObjectInfo, TruncateNameCutsTheShapedName) {
  LimitedName o;
  o.SetName(u"LongName");
  o.SetCaseMode(2);
  // Mode 2 yields "longname", its first five letters are stored, and mode 0 then shows "longn" in
  // lower case.
  o.TruncateName();
  o.SetCaseMode(0);
  EXPECT_EQ(o.GetName(), u"longn");
  TestObject unlimited;
  unlimited.SetName(u"LongName");
  unlimited.TruncateName();
  EXPECT_EQ(unlimited.GetName(), u"LongName");
}

TEST(MemorySerializer, SectionsValuesAndSecrets) {
  CNRMemorySerializer s;
  s.OpenSection(u"A", 1);
  s.WriteString(u"UserPass", u"s3cr3t", 1);
  s.WriteInt(u"N", 5);
  s.CloseSection();
  s.OpenSection(u"B", 1);
  s.CloseSection();
  s.OpenSection(u"A", 1);  // recreated: emptied and moved after B
  s.CloseSection();
  EXPECT_EQ(s.GetSectionNames(), (std::vector<std::u16string>{u"B", u"A"}));
  EXPECT_EQ(s.ReadInt(u"none", 9), 9);
  EXPECT_THROW(s.OpenSection(u"missing", 0), CNRSerializerError);
  // The failed OpenSection opened nothing, so there is no section left to close.
  EXPECT_THROW(s.CloseSection(), CNRSerializerError);

  s.OpenSection(u"C", 1);
  s.WriteString(u"UserPass", u"s3cr3t", 1);
  EXPECT_EQ(s.ReadString(u"UserPass", u"", 1), u"s3cr3t");
  // With a last argument of 1 the stored text hides the value, and a read must pass the same 1 to
  // get it back.
  EXPECT_EQ(s.Current().Find(u"UserPass")->text.find(u"s3cr3t"), std::u16string::npos);
  // Nested reads do not disturb an outer walk of the names.
  s.OpenSection(u"X", 1);
  s.CloseSection();
  auto names = s.GetValueNames();
  s.OpenSection(u"X", 0);
  EXPECT_TRUE(s.GetValueNames().empty());
  s.CloseSection();
  // The nested section X is not listed among the values of C.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"UserPass"}));
}
