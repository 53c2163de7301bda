// The demo shop database converted MS SQL Server -> DB2 -> MS SQL Server: what survives the
// round trip and what changes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/tests/ConvertTestSupport.h"

using namespace convert_test;

namespace {

// Builds one MS SQL Server database description in memory, sends it through two conversions, and
// compares the three stages. A flat list of columns creates the tables and fields, and lambdas
// then add indexes, foreign keys and two defaults. The fixture holds source, DB2 and returned
// database side by side for the tests to read. Objects are matched across the stages by name or by
// ID, so the IDs given to the source have to come through both steps. The order of the column rows
// matters, because it fixes the table order and the field positions used later.
struct DemoColumn {
  const char16_t* table;
  FieldSpec shape;
};

// The demo database as the MS SQL Server engine describes it.
const DemoColumn kDemoColumns[] = {
    {u"Customers", {u"CustomerID", u"int", 0, 0, 0, 1}},
    {u"Customers", {u"Name", u"nvarchar", 100, 0, 0, 0}},
    {u"Customers", {u"City", u"nvarchar", 60, 0, 1, 0}},
    {u"Customers", {u"Email", u"varchar", 120, 0, 1, 0}},
    {u"Customers", {u"Created", u"datetime", 0, 0, 0, 0}},
    {u"Products", {u"ProductID", u"int", 0, 0, 0, 1}},
    {u"Products", {u"Code", u"char", 8, 0, 0, 0}},
    {u"Products", {u"Title", u"nvarchar", -1, 0, 0, 0}},
    {u"Products", {u"Price", u"decimal", 10, 2, 0, 0}},
    {u"Products", {u"Weight", u"float", 53, 0, 1, 0}},
    {u"Products", {u"InStock", u"bit", 0, 0, 0, 0}},
    {u"Products", {u"Picture", u"varbinary", -1, 0, 1, 0}},
    {u"Products", {u"Guid", u"uniqueidentifier", 0, 0, 1, 0}},
    {u"Orders", {u"OrderID", u"int", 0, 0, 0, 1}},
    {u"Orders", {u"CustomerID", u"int", 0, 0, 0, 0}},
    {u"Orders", {u"OrderDate", u"date", 0, 0, 0, 0}},
    {u"Orders", {u"Shipped", u"datetime2", 0, 3, 1, 0}},
    {u"Orders", {u"Total", u"money", 19, 4, 1, 0}},
    {u"Orders", {u"Note", u"ntext", 0, 0, 1, 0}},
    {u"OrderLines", {u"OrderID", u"int", 0, 0, 0, 0}},
    {u"OrderLines", {u"LineNo", u"smallint", 0, 0, 1, 0}},  // nullable here, but in the primary key
    {u"OrderLines", {u"ProductID", u"int", 0, 0, 0, 0}},
    {u"OrderLines", {u"Quantity", u"int", 0, 0, 0, 0}},
    {u"OrderLines", {u"UnitPrice", u"decimal", 10, 2, 0, 0}},
    {u"OrderLines", {u"Discount", u"numeric", 5, 4, 1, 0}},
    {u"history_store", {u"id", u"int", 0, 0, 0, 1}},
};

// Builds in dependency order: fields first, then the indexes and keys that name them, then
// defaults on finished fields. The lambdas dereference the table they look up, so a table name
// passed to them must already occur in kDemoColumns.
std::unique_ptr<CNRMSSQLDatabaseInfo> DemoDatabase() {
  auto database = std::make_unique<CNRMSSQLDatabaseInfo>();
  for (const DemoColumn& column : kDemoColumns) {
    CNRTableInfo* table = database->GetTableByName(column.table);
    // A table is created by the first row that names it and found again by the later ones, so
    // tables stand in order of first appearance: Customers, Products, Orders, OrderLines,
    // history_store.
    if (!table) table = AddTable<CNRMSSQLTableInfo>(*database, column.table);
    // Field IDs are unique per database, as the engine makes them.
    auto field = MakeField<CNRMSSQLFieldInfo>(column.shape);
    // The table prefix keeps equal column names apart: CustomerID becomes id-Customers.CustomerID
    // in one table and id-Orders.CustomerID in another. The ID has to be set before the field is
    // moved into the table below.
    field->SetID(std::u16string(u"id-") + column.table + u"." + column.shape.name);
    AddField(*table, std::move(field));
  }
  auto table = [&](const char16_t* name) { return database->GetTableByName(name); };
  // Columns in order; the first one descending when asked.
  auto columns = [](bool descendingFirst) {
    // The returned maker remembers whether it has made a column yet, which is why it is mutable. A
    // fresh one is needed for each index, or a later index would no longer see its own first
    // column as the first.
    return [descendingFirst, first = true](const std::u16string& id) mutable {
      // Order 0 is descending and 1 ascending. For IX_Orders_Date, OrderDate gets 0 and CustomerID
      // gets 1.
      auto column = std::make_unique<CNRMSSQLIndexFieldInfo>(id, descendingFirst && first ? 0 : 1, 1, 0);
      first = false;
      return column;
    };
  };
  // The field names are taken by value because they are rewritten in place to the Table.Column
  // form that the field IDs use: OrderID of OrderLines becomes OrderLines.OrderID.
  auto index = [&](const char16_t* tableName, const char16_t* name, std::vector<std::u16string> fields, int primaryKey,
                   int unique, bool descendingFirst = false) {
    for (auto& f : fields) f = std::u16string(tableName) + u"." + f;
    auto* made = AddIndex<CNRMSSQLIndexInfo>(*table(tableName), name, fields, primaryKey, unique,
                                             columns(descendingFirst));
    // Primary keys are clustered and the other indexes are not. This gives the index test a flag
    // of 1 in the source that it can see turn into 0.
    made->SetClustered(primaryKey);
  };
  index(u"Customers", u"PK_Customers", {u"CustomerID"}, 1, 1);
  index(u"Customers", u"IX_Customers_Email", {u"Email"}, 0, 1);
  index(u"Products", u"PK_Products", {u"ProductID"}, 1, 1);
  index(u"Products", u"UQ_Products_Code", {u"Code"}, 0, 1);
  index(u"Orders", u"PK_Orders", {u"OrderID"}, 1, 1);
  index(u"Orders", u"IX_Orders_Date", {u"OrderDate", u"CustomerID"}, 0, 0, true);
  // LineNo enters the primary key here, which is why its row in kRoundTrips expects nullable 0
  // although the source column is declared with 1.
  index(u"OrderLines", u"PK_OrderLines", {u"OrderID", u"LineNo"}, 1, 1);

  // Makes a key of a single column pair. Both tables are looked up at once, so the referenced
  // table must exist as well; the update action comes before the delete action.
  auto key = [&](const char16_t* from, const char16_t* name, const char16_t* to, const char16_t* field,
                 const char16_t* refField, ForeignActions onUpdate, ForeignActions onDelete) {
    AddForeignKey<CNRMSSQLForeignKeyInfo, CNRMSSQLForeignKeyFieldInfo>(
        *table(from), name, *table(to), {{std::u16string(from) + u"." + field, std::u16string(to) + u"." + refField}},
        onUpdate, onDelete);
  };
  // This key has different actions for update and delete, so a conversion that swapped the two
  // would fail on it. The other two keys use the same action twice and could not show that.
  key(u"Orders", u"FK_Orders_Customers", u"Customers", u"CustomerID", u"CustomerID", faNoAction, faCascade);
  key(u"OrderLines", u"FK_OrderLines_Orders", u"Orders", u"OrderID", u"OrderID", faCascade, faCascade);
  key(u"OrderLines", u"FK_OrderLines_Products", u"Products", u"ProductID", u"ProductID", faNoAction, faNoAction);

  // Positions count from zero in row order: field 3 of Products is Price and field 3 of OrderLines
  // is Quantity. A row inserted before either one in kDemoColumns would move the default to
  // another column, and NumericDefaultsSurvive looks the two up by name.
  database->GetTableByName(u"Products")->m_Fields[3]->SetDefault(u"0", std::u16string());
  database->GetTableByName(u"OrderLines")->m_Fields[3]->SetDefault(u"1", std::u16string());
  return database;
}

// Expected shape of one column after each step. The test loops over these rows and not over the
// source, so a column added to kDemoColumns stays unchecked until it gets a row here.
// history_store has none because its table does not survive.
struct RoundTrip {
  const char16_t* column;  // Table.Column
  const char16_t* db2Type;
  std::int32_t db2Length;
  const char16_t* msType;
  std::int32_t msLength;
  std::int32_t scale;  // the same on every step
  int nullable;        // the same after both steps
  // The default of -1 cannot be a real scale, so it marks "same as scale" and most rows can leave
  // the member out.
  std::int32_t msScale = -1;  // back in MS SQL Server, when not the same scale
};

// What each column becomes in DB2 and back in MS SQL Server.
const RoundTrip kRoundTrips[] = {
    {u"Customers.CustomerID", u"BIGINT", 0, u"BIGINT", 0, 0, 0},       // widened
    {u"Customers.Name", u"VARGRAPHIC", 100, u"VARCHAR", 100, 0, 0},    // Unicode lost
    {u"Customers.City", u"VARGRAPHIC", 60, u"VARCHAR", 60, 0, 1},
    {u"Customers.Email", u"VARCHAR", 120, u"VARCHAR", 120, 0, 1},      // survives
    {u"Customers.Created", u"TIMESTAMP", 0, u"DATETIME2", 0, 0, 0, 6},  // DB2's default 6 digits kept
    {u"Products.ProductID", u"BIGINT", 0, u"BIGINT", 0, 0, 0},
    {u"Products.Code", u"VARCHAR", 8, u"VARCHAR", 8, 0, 0},            // fixed length lost
    // Large objects take DB2's largest size: every value of the source fits.
    {u"Products.Title", u"DBCLOB", 1073741823, u"IMAGE", 1073741823, 0, 0},  // text becomes binary
    {u"Products.Price", u"DECIMAL", 10, u"DECIMAL", 10, 2, 0},         // survives
    {u"Products.Weight", u"DOUBLE", 53, u"FLOAT", 0, 0, 1},
    {u"Products.InStock", u"SMALLINT", 1, u"INT", 0, 0, 0},            // bit becomes a number
    {u"Products.Picture", u"BLOB", 2147483647, u"IMAGE", 2147483647, 0, 1},
    {u"Products.Guid", u"VARCHAR", 38, u"VARCHAR", 38, 0, 1},          // text form of the GUID
    {u"Orders.OrderID", u"BIGINT", 0, u"BIGINT", 0, 0, 0},
    {u"Orders.CustomerID", u"BIGINT", 0, u"BIGINT", 0, 0, 0},
    {u"Orders.OrderDate", u"DATE", 0, u"DATETIME", 0, 0, 0},           // gains a time of day
    {u"Orders.Shipped", u"TIMESTAMP", 0, u"DATETIME2", 0, 3, 1},
    {u"Orders.Total", u"DECIMAL", 19, u"DECIMAL", 19, 4, 1},           // money becomes decimal
    {u"Orders.Note", u"DBCLOB", 1073741823, u"IMAGE", 1073741823, 0, 1},
    {u"OrderLines.OrderID", u"BIGINT", 0, u"BIGINT", 0, 0, 0},
    {u"OrderLines.LineNo", u"SMALLINT", 0, u"INT", 0, 0, 0},           // NOT NULL as a key column
    {u"OrderLines.ProductID", u"BIGINT", 0, u"BIGINT", 0, 0, 0},
    {u"OrderLines.Quantity", u"BIGINT", 0, u"BIGINT", 0, 0, 0},
    {u"OrderLines.UnitPrice", u"DECIMAL", 10, u"DECIMAL", 10, 2, 0},
    {u"OrderLines.Discount", u"NUMERIC", 5, u"DECIMAL", 5, 4, 1},
};

// GoogleTest makes a new fixture object for each test, so both conversions run again and a test
// cannot see changes made by another.
class DemoRoundTrip : public testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests may dereference db2_ and
  // back_ without checking them. The two destination objects supply the kind and the schema name
  // and are gone when this returns.
  void SetUp() override {
    source_ = DemoDatabase();
    CNRDB2DatabaseInfo db2Destination;
    db2Destination.SetSchemaName(u"SHOP");
    // The conversion also takes history_store out of source_ itself, so the source shows four
    // tables from here on, not five.
    db2_.reset(CNRCoreConvertDatabase::Convert(source_.get(), &db2Destination));
    ASSERT_NE(nullptr, db2_);
    CNRMSSQLDatabaseInfo msDestination;
    msDestination.SetSchemaName(u"dbo");
    back_.reset(CNRCoreConvertDatabase::Convert(db2_.get(), &msDestination));
    ASSERT_NE(nullptr, back_);
  }

  // Splits at the first dot, so Orders.Total looks for Total in Orders. Gives null for an unknown
  // table, column or field type; the field found still belongs to the database.
  static CNRFieldInfo* Column(CNRDatabaseInfo& database, const std::u16string& tableDotColumn) {
    const auto dot = tableDotColumn.find(u'.');
    CNRTableInfo* table = database.GetTableByName(tableDotColumn.substr(0, dot));
    if (!table) return nullptr;
    return dynamic_cast<CNRFieldInfo*>(table->GetFieldByName(tableDotColumn.substr(dot + 1)));
  }

  std::unique_ptr<CNRMSSQLDatabaseInfo> source_;
  std::unique_ptr<CNRDatabaseInfo> db2_;
  std::unique_ptr<CNRDatabaseInfo> back_;
};

TEST_F(DemoRoundTrip, TablesSurviveWithoutTheHistoryStore) {
  const std::vector<std::u16string> expected = {u"Customers", u"Products", u"Orders", u"OrderLines"};
  for (CNRDatabaseInfo* database : {static_cast<CNRDatabaseInfo*>(source_.get()), db2_.get(), back_.get()}) {
    std::vector<std::u16string> names;
    for (CNRTableInfo* table : database->m_Tables) {
      names.push_back(table->GetName());
      // A converted table must point to the database that now holds it, not to the one it was made
      // from.
      EXPECT_EQ(database, table->GetDatabase());
      EXPECT_EQ(database->GetDBType(), table->GetDBType());
    }
    EXPECT_EQ(expected, names);
  }
  EXPECT_EQ(dbDB2, db2_->GetDBType());
  EXPECT_EQ(u"SHOP", db2_->GetSchemaName());
  EXPECT_EQ(dbMSSQL, back_->GetDBType());
  EXPECT_EQ(u"dbo", back_->GetSchemaName());
  for (CNRTableInfo* table : back_->m_Tables)
    EXPECT_EQ(source_->GetTableByName(table->GetName())->GetID(), table->GetID());
}

TEST_F(DemoRoundTrip, EveryColumnOnBothSteps) {
  for (const RoundTrip& expected : kRoundTrips) {
    SCOPED_TRACE(Utf8(expected.column));
    CNRFieldInfo* original = Column(*source_, expected.column);
    CNRFieldInfo* inDB2 = Column(*db2_, expected.column);
    CNRFieldInfo* back = Column(*back_, expected.column);
    // A missing column ends the test here, since the checks below dereference all three. The
    // EXPECT checks after it let the remaining rows run.
    ASSERT_TRUE(original && inDB2 && back);
    EXPECT_EQ(Utf8(expected.db2Type), Utf8(inDB2->GetSQLType()));
    EXPECT_EQ(expected.db2Length, inDB2->GetSQLLength());
    EXPECT_EQ(expected.scale, inDB2->GetSQLScale());
    EXPECT_EQ(expected.nullable, inDB2->GetNULLable());
    EXPECT_EQ(Utf8(expected.msType), Utf8(back->GetSQLType()));
    EXPECT_EQ(expected.msLength, back->GetSQLLength());
    // Customers.Created has scale 0 in DB2 and 6 here, while Orders.Shipped leaves msScale at -1
    // and is compared with 3 on both steps.
    EXPECT_EQ(expected.msScale >= 0 ? expected.msScale : expected.scale, back->GetSQLScale());
    EXPECT_EQ(expected.nullable, back->GetNULLable());
    // Identity, ID and names survive.
    EXPECT_EQ(original->GetAutoIncrement(), back->GetAutoIncrement());
    EXPECT_EQ(original->GetID(), back->GetID());
    EXPECT_EQ(original->GetSrcName(), back->GetSrcName());
  }
}

TEST_F(DemoRoundTrip, NumericDefaultsSurvive) {
  for (const char16_t* column : {u"Products.Price", u"OrderLines.Quantity"}) {
    CNRFieldInfo* back = Column(*back_, column);
    // Price has the default 0, which a comparison of numbers alone might not tell from a default
    // that was lost.
    ASSERT_FALSE(back->GetDefault()->IsNULL()) << Utf8(column);
    EXPECT_DOUBLE_EQ(Column(*source_, column)->GetDefault()->GetDouble(), back->GetDefault()->GetDouble());
  }
}

TEST_F(DemoRoundTrip, IndexesKeepFlagsAndColumnsButNotDirectionOrClustering) {
  for (CNRTableInfo* table : source_->m_Tables) {
    // Tables and indexes are paired by ID, and the equal counts make sure that the way back adds
    // none.
    CNRTableInfo* back = back_->GetTableByID(table->GetID());
    ASSERT_EQ(table->m_Indexes.GetSize(), back->m_Indexes.GetSize());
    for (CNRIndexInfo* index : table->m_Indexes) {
      SCOPED_TRACE(Utf8(index->GetName()));
      CNRIndexInfo* twin = back->GetIndexByID(index->GetID());
      ASSERT_NE(nullptr, twin);
      EXPECT_EQ(back, twin->GetTable());
      EXPECT_EQ(index->GetName(), twin->GetName());
      EXPECT_EQ(index->GetPrimaryKey(), twin->GetPrimaryKey());
      EXPECT_EQ(index->GetUnique(), twin->GetUnique());
      // The cast to a reference throws if the index is not of the MS SQL Server class, which fails
      // the test.
      EXPECT_EQ(0, dynamic_cast<CNRMSSQLIndexInfo&>(*twin).GetClustered());  // lost on the way
      ASSERT_EQ(index->m_IndexFields.GetSize(), twin->m_IndexFields.GetSize());
      for (int i = 0; i < index->m_IndexFields.GetSize(); ++i) {
        EXPECT_EQ(index->m_IndexFields[i]->GetFieldID(), twin->m_IndexFields[i]->GetFieldID());
        // The ID must also name a field of the returned table, since an equal ID alone would not
        // show that the column exists there.
        EXPECT_NE(nullptr, back->GetFieldByID(twin->m_IndexFields[i]->GetFieldID()));
        // DB2 receives every column ascending.
        EXPECT_EQ(1, dynamic_cast<CNRMSSQLIndexFieldInfo&>(*twin->m_IndexFields[i]).GetOrder());
      }
    }
  }
  auto& descending = dynamic_cast<CNRMSSQLIndexFieldInfo&>(
      *source_->GetTableByName(u"Orders")->GetIndexByName(u"IX_Orders_Date")->m_IndexFields[0]);
  EXPECT_EQ(0, descending.GetOrder());  // the source is left as it was
}

TEST_F(DemoRoundTrip, ForeignKeysKeepActionsAndFindTheirTablesByID) {
  // Counts the keys compared, because the loops would pass without checking anything if the source
  // had no keys.
  int keys = 0;
  for (CNRTableInfo* table : source_->m_Tables)
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys) {
      SCOPED_TRACE(Utf8(key->GetName()));
      ++keys;
      CNRTableInfo* back = back_->GetTableByID(table->GetID());
      CNRForeignKeyInfo* twin = back->GetForeignKeyByID(key->GetID());
      ASSERT_NE(nullptr, twin);
      EXPECT_EQ(back, twin->GetTable());
      EXPECT_EQ(key->GetActionUpdate(), twin->GetActionUpdate());
      EXPECT_EQ(key->GetActionDelete(), twin->GetActionDelete());
      CNRTableInfo* referenced = back_->GetTableByID(twin->GetRefTableID());
      ASSERT_NE(nullptr, referenced);
      ASSERT_EQ(1, twin->m_ForeignKeyFields.GetSize());
      EXPECT_NE(nullptr, back->GetFieldByID(twin->m_ForeignKeyFields[0]->GetFieldID()));
      // The two ends are looked up in different tables: for FK_OrderLines_Orders, the OrderID of
      // OrderLines in the table itself and the OrderID of Orders in the referenced one.
      EXPECT_NE(nullptr, referenced->GetFieldByID(twin->m_ForeignKeyFields[0]->GetRefFieldID()));
      EXPECT_EQ(u"", dynamic_cast<CNRMSSQLForeignKeyInfo&>(*twin).GetRefTableName());  // by ID only
    }
  EXPECT_EQ(3, keys);
}

}  // namespace
