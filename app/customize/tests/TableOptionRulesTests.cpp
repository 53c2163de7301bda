// The table panes' option rules and the hand-over of a row filter to the other tables.

#include <gtest/gtest.h>

#include <memory>

#include "app/customize/TableOptionRules.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2FilterInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "model/NRVariant.h"
#include "platform/text/Text.h"

using namespace table_option_rules;

namespace {

// Checks which option boxes are open for one table or a whole folder, and how a row filter spreads
// to other tables. Folder values run from the table objects through FoldOptions into an array
// indexed by option, where 0 and 1 are common values, 2 means the tables differ and -1 that there
// are none. FolderEnables and TableEnables turn such arrays into open or closed boxes. Tests that
// need real tables use this fixture, whose database holds them; the others work on arrays alone.
class Tables : public ::testing::Test {
 protected:
  // Returns a plain pointer to a table handed over to the fixture's database, so it must not be
  // deleted or kept beyond the test.
  CNRDB2TableInfo* AddTable(const std::u16string& name, std::initializer_list<const char16_t*> columns) {
    auto table = std::make_unique<CNRDB2TableInfo>();
    table->SetName(name);
    table->SetSrcName(name);
    for (const char16_t* column : columns) {
      auto field = std::make_unique<CNRDB2FieldInfo>();
      field->SetName(column);
      field->SetSrcName(column);
      // The back pointer stays valid when the table is handed over below, because moving a
      // unique_ptr does not move the object it points to.
      field->SetTable(table.get());
      table->m_Fields.Add(std::move(field));
    }
    table->SetDatabase(&database_);
    // Has to be read before the move on the next line, which leaves the unique_ptr null.
    CNRDB2TableInfo* raw = table.get();
    database_.m_Tables.Add(std::move(table));
    return raw;
  }
  static void AddIndex(CNRTableInfo& table) {
    auto index = std::make_unique<CNRDB2IndexInfo>();
    index->SetTable(&table);
    table.m_Indexes.Add(std::move(index));
  }
  // Builds one "greater than 5" condition for each column and adds a switched-on free SQL text
  // that does not depend on the columns. Carrying both lets a test see which part is handed on.
  static std::unique_ptr<CNRDB2FilterInfo> Filter(std::initializer_list<const char16_t*> columns) {
    auto filter = std::make_unique<CNRDB2FilterInfo>();
    for (const char16_t* column : columns) {
      CNRVariant value(u"5", dtNumber);
      filter->m_Items.Add(std::make_unique<CNRDB2FilterItemInfo>(column, fcGreater, &value, fjAnd));
    }
    filter->SetSQLQuery(u"SELECT * FROM \"APP\".\"T\" WHERE \"QTY\">5");
    filter->SetUseSQLQuery(1);
    return filter;
  }

  CNRDB2DatabaseInfo database_;
};

// Options that are not named are 0, that is off; they are not -1, the value for no tables.
OptionValues Values(std::initializer_list<std::pair<TableOption, int>> set) {
  OptionValues v{};
  for (auto [option, value] : set) v[option] = value;
  return v;
}

TEST(TableOptionRows, BoxesOfBothPanes) {
  const auto& rows = TableOptionRows();
  EXPECT_EQ(1701, rows[kOverwriteTable].tableBoxId);
  EXPECT_EQ(1751, rows[kOverwriteTable].tablesBoxId);
  EXPECT_EQ(1710, rows[kSyncUpdate].tableBoxId);
  EXPECT_EQ(1761, rows[kSyncUpdate].tablesBoxId);
  EXPECT_EQ(1711, rows[kSyncInsert].tableBoxId);
  EXPECT_EQ(2842, rows[kTruncateTable].tableBoxId);
  EXPECT_EQ(2906, rows[kTruncateTable].tablesBoxId);
  // Rows are looked up with the option as index, so their order must match the enumeration. A row
  // out of place would tie a box to the wrong option.
  for (int i = 0; i < kTableOptionCount; ++i) EXPECT_EQ(i, rows[i].option);
}

TEST(TableEnables, FollowStructureOverwriteAndDestination) {
  // The flags go by position: the first says that the table has indexes, the third that the whole
  // database is dropped and the fourth that the destination writes files.
  const TableContext plain{true, true, false, false};
  const OptionValues copying = Values({{kCopyStructure, 1}, {kCopyIndexes, 1}, {kCopyForeignKeys, 1}, {kCopyData, 1}});
  OptionEnables e = TableEnables(copying, plain);
  // With everything copied and nothing special about the destination all boxes are open, so a box
  // found closed below is closed by the one thing that case changes.
  for (int i = 0; i < kTableOptionCount; ++i) EXPECT_TRUE(e[i]) << i;

  // Dropping and re-creating the table: nothing to alter, truncate or synchronize.
  OptionValues overwrite = copying;
  overwrite[kOverwriteTable] = 1;
  e = TableEnables(overwrite, plain);
  for (TableOption o : {kTruncateTable, kModifyFields, kModifyIndexes, kModifyForeignKeys, kSyncInsert, kSyncUpdate, kSyncDrop})
    EXPECT_FALSE(e[o]) << o;
  // The overwrite box itself stays open; otherwise the choice could not be taken back.
  EXPECT_TRUE(e[kOverwriteTable]);

  // No indexes: both index boxes stay closed whatever the structure says.
  e = TableEnables(copying, {false, true, false, false});
  EXPECT_FALSE(e[kCopyIndexes]);
  EXPECT_FALSE(e[kModifyIndexes]);
  EXPECT_TRUE(e[kCopyForeignKeys]);

  // A file-writing destination cannot be altered.
  e = TableEnables(copying, {true, true, false, true});
  EXPECT_FALSE(e[kModifyFields]);
  EXPECT_FALSE(e[kModifyIndexes]);
  EXPECT_FALSE(e[kModifyForeignKeys]);
  // Writing to a file closes the three modify boxes but not truncate.
  EXPECT_TRUE(e[kTruncateTable]);

  // The database is dropped as a whole: no per-table overwrite or truncate.
  e = TableEnables(copying, {true, true, true, false});
  EXPECT_FALSE(e[kOverwriteTable]);
  EXPECT_FALSE(e[kTruncateTable]);

  // Without structure only the two copy boxes and the synchronization stay open.
  e = TableEnables(Values({{kCopyData, 1}}), plain);
  EXPECT_TRUE(e[kCopyStructure]);
  EXPECT_TRUE(e[kCopyData]);
  EXPECT_TRUE(e[kSyncDrop]);
  EXPECT_FALSE(e[kCopyIndexes]);
  EXPECT_FALSE(e[kOverwriteTable]);
  EXPECT_FALSE(e[kModifyFields]);
}

TEST(SynchronizeCaption, ShowsWhileASynchronizationBoxIsTickedOrMixed) {
  EXPECT_FALSE(ShowsSynchronizeCaption(Values({{kCopyData, 1}})));
  EXPECT_TRUE(ShowsSynchronizeCaption(Values({{kSyncDrop, 1}})));
  EXPECT_TRUE(ShowsSynchronizeCaption(Values({{kSyncUpdate, 2}})));
  OptionValues none;
  // -1 is not zero either, so the caption cannot depend on a plain non-zero test: 1 and 2 show it,
  // 0 and -1 do not.
  none.fill(-1);
  EXPECT_FALSE(ShowsSynchronizeCaption(none));
}

TEST_F(Tables, FolderFoldsDifferingTablesToIndeterminate) {
  CNRDB2TableInfo* a = AddTable(u"A", {u"ID"});
  CNRDB2TableInfo* b = AddTable(u"B", {u"ID"});
  // Only this one option is changed on one table, so it alone folds to 2, while the untouched
  // options keep the common value of a new table.
  b->SetCopyData(0);
  OptionValues folded = FoldOptions({a, b});
  EXPECT_EQ(2, folded[kCopyData]);
  EXPECT_EQ(1, folded[kCopyStructure]);
  EXPECT_EQ(0, folded[kOverwriteTable]);

  // Setting on the folder writes the value to both tables, after which the fold is no longer
  // mixed.
  SetOnFolder({a, b}, kCopyData, 1);
  EXPECT_EQ(1, FoldOptions({a, b})[kCopyData]);

  // A folder without tables folds to -1 throughout, and the enables below have to close every box
  // for it.
  OptionValues empty = FoldOptions({});
  for (int v : empty) EXPECT_EQ(-1, v);
  OptionEnables closed = FolderEnables(empty, false, false, false);
  for (bool open : closed) EXPECT_FALSE(open);
}

TEST_F(Tables, FolderTruncateLeavesOverwrittenTablesAlone) {
  CNRDB2TableInfo* a = AddTable(u"A", {u"ID"});
  CNRDB2TableInfo* b = AddTable(u"B", {u"ID"});
  b->SetOverwriteTable(1);
  SetOnFolder({a, b}, kTruncateTable, 1);
  EXPECT_EQ(1, a->GetTruncateTable());
  EXPECT_EQ(0, b->GetTruncateTable());
  // Although 1 was set on the folder, the fold gives 2: A took the value and B, being overwritten,
  // kept 0. A caller cannot expect to read back what it set.
  EXPECT_EQ(2, FoldOptions({a, b})[kTruncateTable]);
}

TEST(FolderEnables, FollowTheFoldedValues) {
  // The value 2 is read in favour of keeping boxes open. For the structure it counts as on,
  // because some tables copy it; for overwriting it counts as not fully on, because some tables
  // remain to be altered.
  OptionValues f = Values({{kCopyStructure, 2}, {kCopyIndexes, 0}, {kCopyForeignKeys, 1}, {kCopyData, 1}, {kOverwriteTable, 2}});
  OptionEnables e = FolderEnables(f, false, false, true);
  EXPECT_TRUE(e[kCopyIndexes]);   // mixed structure still lets indexes be chosen
  EXPECT_TRUE(e[kOverwriteTable]);
  EXPECT_TRUE(e[kModifyFields]);  // some tables are not overwritten
  // Closed because no table copies its indexes, while the foreign keys are copied and their modify
  // box stays open.
  EXPECT_FALSE(e[kModifyIndexes]);
  EXPECT_TRUE(e[kModifyForeignKeys]);
  EXPECT_TRUE(e[kTruncateTable]);
  EXPECT_TRUE(e[kSyncInsert]);

  // Now every table is overwritten, so none is left to alter, truncate or synchronize.
  f[kOverwriteTable] = 1;
  e = FolderEnables(f, false, false, true);
  for (TableOption o : {kModifyFields, kModifyForeignKeys, kTruncateTable, kSyncInsert, kSyncUpdate, kSyncDrop})
    EXPECT_FALSE(e[o]) << o;

  // The first flag closes the overwrite box and also altering, truncating and synchronizing,
  // although structure and data are both copied.
  e = FolderEnables(Values({{kCopyStructure, 1}, {kCopyData, 1}}), true, false, true);
  for (TableOption o : {kOverwriteTable, kModifyFields, kTruncateTable, kSyncInsert}) EXPECT_FALSE(e[o]) << o;
  // Indexes are copied here, so it is the second flag that closes their modify box and not a
  // missing index copy.
  e = FolderEnables(Values({{kCopyStructure, 1}, {kCopyIndexes, 1}}), false, true, true);
  EXPECT_FALSE(e[kModifyFields]);
  EXPECT_FALSE(e[kModifyIndexes]);
}

TEST_F(Tables, FilterGoesOnlyToSelectedTablesWithoutAFilterThatHaveTheColumn) {
  CNRDB2TableInfo* orders = AddTable(u"ORDERS", {u"ID", u"QTY"});
  CNRDB2TableInfo* lines = AddTable(u"LINES", {u"ID", u"QTY", u"PRICE"});
  CNRDB2TableInfo* owned = AddTable(u"OWNED", {u"QTY"});
  CNRDB2TableInfo* unrelated = AddTable(u"UNRELATED", {u"NAME"});
  CNRDB2TableInfo* deselected = AddTable(u"OFF", {u"QTY"});
  deselected->SetSelected(0);
  auto own = Filter({u"QTY"});
  // A text of its own makes a replacement visible: if the spreading overwrote this filter, the
  // comparison further down would fail.
  own->SetSQLQuery(u"SELECT * FROM \"APP\".\"OWNED\" WHERE 1=1");
  owned->SetFilter(own.get());

  auto filter = Filter({u"QTY", u"PRICE"});
  orders->SetFilter(filter.get());
  // ORDERS, the source of the filter, is not in the list. The result names the tables that took
  // the filter, so a caller knows which ones changed.
  std::vector<CNRTableInfo*> took = PropagateFilter(*filter, {lines, owned, unrelated, deselected});

  // OWNED already has a filter, UNRELATED has neither QTY nor PRICE, and OFF is not selected,
  // which leaves LINES alone.
  EXPECT_EQ((std::vector<CNRTableInfo*>{lines}), took);
  ASSERT_NE(nullptr, lines->GetFilter());
  EXPECT_EQ(u"", lines->GetFilter()->GetSQLQuery());  // the free text names the other table
  // LINES has both QTY and PRICE, so both conditions arrive.
  EXPECT_EQ(2, lines->GetFilter()->m_Items.GetSize());
  // A table's own filter is never replaced.
  ASSERT_NE(nullptr, owned->GetFilter());
  EXPECT_EQ(u"SELECT * FROM \"APP\".\"OWNED\" WHERE 1=1", owned->GetFilter()->GetSQLQuery());
  EXPECT_EQ(nullptr, unrelated->GetFilter());   // no column of the conditions: nothing
  EXPECT_EQ(nullptr, deselected->GetFilter());  // not taking part
  // The table that was edited keeps its full filter.
  EXPECT_EQ(filter->GetSQLQuery(), orders->GetFilter()->GetSQLQuery());
}

}  // namespace
