// The pictures of the customization page: which resource id an element's check state, item
// image and warning severity ask for, and that the resource libraries hold every one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/HLVTreePictures.h"
#include "app/customize/HLVWarningRules.h"
#include "app/customize/tests/CustomizeTestModel.h"
#include "app/resources/HLVResourceLibrary.h"

using namespace customize_test;

namespace {

// Pairs an element's image number with the resource id expected for it. An id of 0 means that the
// number has no picture.
struct PictureCase {
  const char* name;
  int image;
  std::uint32_t picture;
};

// GoogleTest finds this function through the argument's namespace and prints the case name in
// failures instead of the raw bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class ItemPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ItemPictures, ComeFromTheItemImageList) { EXPECT_EQ(HLVItemPicture(GetParam().image), GetParam().picture); }

// Images 0 to 9 have three pictures each, in the order plain, error, warning, and the tens digit
// of the image picks among them: 6053 + 3 * 2 + 1 = 6060 for image 12. Images 30 to 35 do not
// follow this formula: 31 and 32 map to 6375 and 6374, and the warning of a view comes before its
// error. Numbers outside the list, such as 36 and -1, give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemPictures,
    ::testing::Values(PictureCase{"Database", 0, 6053}, PictureCase{"DatabaseError", 10, 6054},
                      PictureCase{"DatabaseWarning", 20, 6055}, PictureCase{"TablesFolder", 1, 6056},
                      PictureCase{"Table", 2, 6059}, PictureCase{"TableError", 12, 6060},
                      PictureCase{"TableWarning", 22, 6061}, PictureCase{"Field", 4, 6065},
                      PictureCase{"FieldError", 14, 6066}, PictureCase{"Index", 6, 6071},
                      PictureCase{"PrimaryKey", 7, 6074}, PictureCase{"PrimaryKeyError", 17, 6075},
                      PictureCase{"ForeignKey", 9, 6080}, PictureCase{"ForeignKeyWarning", 29, 6082},
                      PictureCase{"ViewsFolder", 30, 6373}, PictureCase{"ListedAfterViewsFolder", 31, 6375},
                      PictureCase{"ListedBeforeView", 32, 6374}, PictureCase{"View", 33, 6376},
                      PictureCase{"ViewWarning", 34, 6378}, PictureCase{"ViewError", 35, 6377},
                      PictureCase{"PastTheList", 36, 0}, PictureCase{"Negative", -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Check states 0 and 1 share one picture, so four states need only three ids. The values 4 and 3
// lie just past the last state and the last severity and must give 0.
TEST(TreePictures, CheckStatesAndSeveritiesHaveTheirPictures) {
  EXPECT_EQ(HLVStatePicture(kCheckNone), 6050u) << "an empty folder shows the empty box";
  EXPECT_EQ(HLVStatePicture(kCheckUnselected), 6050u);
  EXPECT_EQ(HLVStatePicture(kCheckMixed), 6051u);
  EXPECT_EQ(HLVStatePicture(kCheckSelected), 6052u);
  EXPECT_EQ(HLVStatePicture(4), 0u);
  EXPECT_EQ(HLVSeverityPicture(kSeverityNone), 6253u);
  EXPECT_EQ(HLVSeverityPicture(kSeverityError), 6254u);
  EXPECT_EQ(HLVSeverityPicture(kSeverityWarning), 6252u);
  EXPECT_EQ(HLVSeverityPicture(3), 0u);
}

// The picture an element asks for follows its correctness: errors, warnings, primary keys.
TEST(TreePictures, ElementsShowTheirErrorAndWarningPictures) {
  auto db = MakeDatabase({{u"Keyed", {u"id", u"broken"}, u"id", u""}, {u"Heap", {u"id"}, u"", u""}});
  // The field stays selected, which is what lets its error count for the table and the database.
  Field(*db, u"Keyed", u"broken")->SetCorrect(nrteNameTooLong);
  CHLVStepConfigTreeElement root(0);
  // BuildElements returns the element of the database, whose image and check state are tested at
  // the end.
  CHLVStepConfigTreeElement* database = BuildElements(root, *db);
  // Goes from model object to element to image to resource id. The element is used without a null
  // check, so the object must be part of the tree.
  auto picture = [&](CNRObjectInfo* object) { return HLVItemPicture(ElementOf(root, object)->m_nImage); };
  EXPECT_EQ(picture(Field(*db, u"Keyed", u"broken")), 6066u) << "field with an error";
  // The error stays with the field that has it: a sibling in the same folder keeps the plain
  // picture.
  EXPECT_EQ(picture(Field(*db, u"Keyed", u"id")), 6065u);
  EXPECT_EQ(picture(Table(*db, u"Keyed")), 6060u) << "its table aggregates the error";
  EXPECT_EQ(picture(Table(*db, u"Heap")), 6061u) << "no key: warning 109";
  EXPECT_EQ(picture(Table(*db, u"Keyed")->m_Indexes[0]), 6074u) << "the primary key";
  // Below the database are an error from Keyed and a warning from Heap; the error decides the
  // picture.
  EXPECT_EQ(HLVItemPicture(database->m_nImage), 6054u);
  // Correctness does not touch the check box: everything is selected, so the box is fully ticked
  // despite the error.
  EXPECT_EQ(HLVStatePicture(database->m_nCheckState), 6052u);
}

// The sets compare content without order or repeats, so an id may be listed twice. The ranges hold
// 33 and 6 ids. The severity list is compared as a vector, because its order none, error, warning
// matters.
TEST(TreePictures, TheListsHoldEveryPictureOfTheirRanges) {
  const std::vector<std::uint32_t> ids = HLVTreePictureIds();
  const std::set<std::uint32_t> distinct(ids.begin(), ids.end());
  std::set<std::uint32_t> expected;
  for (std::uint32_t id = 6050; id <= 6082; ++id) expected.insert(id);
  for (std::uint32_t id = 6373; id <= 6378; ++id) expected.insert(id);
  EXPECT_EQ(distinct, expected);
  EXPECT_EQ(HLVSeverityPictureIds(), (std::vector<std::uint32_t>{6253, 6254, 6252}));
}

TEST(TreePictures, EveryPictureIsInTheResources) {
  std::vector<std::uint32_t> ids = HLVTreePictureIds();
  for (std::uint32_t id : HLVSeverityPictureIds()) ids.push_back(id);
  for (std::uint32_t id : ids) {
    // The loader takes 16-bit ids, and the highest one used here, 6378, fits. An empty result
    // means that the libraries have no such icon.
    EXPECT_FALSE(HLVResources().LoadIcon(static_cast<std::uint16_t>(id)).empty()) << "picture " << id;
  }
}

}  // namespace
