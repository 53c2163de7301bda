// The warnings line: the message and severity for an element's code and kind, and the table
// rule that names the folder a table's problem comes from.
#include <gtest/gtest.h>

#include <ostream>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/HLVWarningRules.h"

namespace {

// One row of the warnings table: an element of the given kind and code, with children that carry
// nothing but a kind and a code.
struct WarningCase {
  const char* name;
  int kind;
  int code;
  std::vector<std::pair<int, int>> children;  // kind and code of each child
  std::uint32_t textId;                       // 0 when a fixed text is expected
  int severity;
};

// Lets GoogleTest name the case in a failure instead of dumping the bytes of the struct.
void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class WarningLine : public ::testing::TestWithParam<WarningCase> {};

// Builds a small tree by hand, without a model, because the rule reads only kinds and codes. The
// children matter for tables, whose message depends on which folder has the problem.
TEST_P(WarningLine, MessageAndSeverity) {
  const WarningCase& c = GetParam();
  CHLVStepConfigTreeElement element(0);
  element.m_nKind = c.kind;
  element.m_nErrorCode = c.code;
  for (auto [kind, code] : c.children) {
    auto child = std::make_unique<CHLVStepConfigTreeElement>(0);
    child->m_nKind = kind;
    child->m_nErrorCode = code;
    element.AddChild(std::move(child));
  }
  const HLVWarningMessage message = HLVWarningFor(element);
  EXPECT_EQ(message.severity, c.severity);
  // A message has either a resource id or a fixed text. With an id expected, the fixed text must
  // be null; with 0 in the row, only the presence of a fixed text is checked here.
  if (c.textId) {
    EXPECT_EQ(message.fixedText, nullptr);
    EXPECT_EQ(message.textId, c.textId);
  } else {
    EXPECT_NE(message.fixedText, nullptr);
  }
}

constexpr int kF = kElementFieldsFolder, kI = kElementIndexesFolder, kK = kElementForeignKeysFolder;

// For a table with code 102, one folder with a problem is named (only keys gives 5257), while two
// of them give the general text 5258. If no child counts, the default text 5209 stays but the
// severity is still 2. Code 115 means one thing for a field and another for a database, and leaves
// an index at the default with severity 0. An unlisted code such as 99 also keeps text 5209 and
// severity 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WarningLine,
    ::testing::Values(
        WarningCase{"Correct", kElementField, 0, {}, 5209, 0},
        WarningCase{"UnlistedCodeKeepsDefault", kElementField, 99, {}, 5209, 0},
        WarningCase{"RequiredMissing", kElementField, 1, {}, 5210, 1},
        WarningCase{"NameTooLong", kElementTable, 7, {}, 5215, 1},
        WarningCase{"Code51IsAWarning", kElementIndex, 51, {}, 5270, 2},
        WarningCase{"Code52FixedText", kElementForeignKey, 52, {}, 0, 1},
        WarningCase{"Code117FixedWarning", kElementTable, 117, {}, 0, 2},
        WarningCase{"Code59", kElementField, 59, {}, 5260, 1},
        WarningCase{"NoKey109", kElementTable, 109, {}, 4588, 2},
        WarningCase{"Field107", kElementField, 107, {}, 4011, 2},
        WarningCase{"Field112", kElementField, 112, {}, 5264, 2},
        WarningCase{"Field113", kElementField, 113, {}, 5266, 2},
        WarningCase{"Field114", kElementField, 114, {}, 5265, 2},
        WarningCase{"Field115", kElementField, 115, {}, 5267, 2},
        WarningCase{"Database115", kElementDatabase, 115, {}, 5254, 2},
        WarningCase{"Index115Unchanged", kElementIndex, 115, {}, 5209, 0},
        WarningCase{"Field108", kElementField, 108, {}, 4012, 2},
        WarningCase{"ViewsFolder108", kElementViewsFolder, 108, {}, 5250, 2},
        WarningCase{"FieldsFolder102", kF, 102, {}, 5251, 2},
        WarningCase{"IndexesFolder102", kI, 102, {}, 5252, 2},
        WarningCase{"KeysFolder102", kK, 102, {}, 5253, 2},
        WarningCase{"TablesFolder102", kElementTablesFolder, 102, {}, 5250, 2},
        WarningCase{"Table102OnlyKeys", kElementTable, 102, {{kF, 0}, {kI, 0}, {kK, 102}}, 5257, 2},
        WarningCase{"Table102FieldsAndIndexes", kElementTable, 102, {{kF, 102}, {kI, 102}, {kK, 0}}, 5258, 2},
        WarningCase{"Table102NoChildCounted", kElementTable, 102, {{kF, 0}}, 5209, 2},
        WarningCase{"Table115FieldsOnly", kElementTable, 115, {{kF, 102}, {kI, 0}}, 5255, 2},
        WarningCase{"Table115IndexesNotNamed", kElementTable, 115, {{kI, 102}}, 5209, 2},
        WarningCase{"Database2", kElementDatabase, 2, {}, 5204, 1},
        WarningCase{"TablesFolder2", kElementTablesFolder, 2, {}, 5200, 1},
        WarningCase{"FieldsFolder2", kF, 2, {}, 5201, 1},
        WarningCase{"Table2Indexes", kElementTable, 2, {{kF, 0}, {kI, 2}}, 5206, 1},
        WarningCase{"Table2Several", kElementTable, 2, {{kF, 2}, {kK, 2}}, 5208, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the finished text character by character, since the table above only checks that a
// fixed text exists. A plain ASCII apostrophe in the message would fail here.
TEST(WarningLine, Code54UsesTheTypographicApostrophe) {
  CHLVStepConfigTreeElement element(0);
  element.m_nKind = kElementIndex;
  element.m_nErrorCode = 54;
  const std::u16string text = HLVWarningFor(element).Text();
  EXPECT_EQ(text, u"Incorrect relation error: field length doesn\u2019t match Index length for this field.");
}

}  // namespace
