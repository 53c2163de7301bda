// The customization page driven as a user drives it on the demo database converted for DB2:
// a table taken out, a field renamed (after a clash), a field given another type from the type
// map, a row filter previewed and set; then the run, and the destination holds what was chosen.
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/customize/ui/CHLVConfigDialogField.h"
#include "app/customize/ui/CHLVConfigDialogFilter.h"
#include "app/customize/ui/CHLVConfigDialogTable.h"
#include "app/customize/ui/tests/CustomizeUiSupport.h"
#include "app/customize/ui/tests/PaneTestSupport.h"
#include "app/resources/HLVResourceLibrary.h"
#include "app/ui/CHLVCommonControls.h"
#include "app/runner/HLVCopyRunner.h"
#include "model/NRForeignKeyInfo.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "standins/db2/Session.h"

using pane_test::DemoPage;

namespace {

std::u16string CellText(const db2::Value& value) {
  switch (value.kind()) {
    case db2::Value::Kind::Null: return u"NULL";
    case db2::Value::Kind::Integer: return nr::ToText(value.AsInteger());
    case db2::Value::Kind::Double: return nr::ToText(value.AsDouble());
    case db2::Value::Kind::Text: return value.AsText();
    case db2::Value::Kind::Decimal: return value.AsDecimal();
    default: return u"(bytes)";
  }
}

// Rows of a query on the DB2 destination, each cell as text.
std::vector<std::vector<std::u16string>> Query(DemoPage& demo, const std::u16string& sql) {
  auto session = db2::Connect(demo.servers.Db2Root(), u"TARGET", u"DEMO");
  const db2::Result result = session->Execute(sql);
  std::vector<std::vector<std::u16string>> rows;
  for (std::size_t r = 0; r < result.rows.RowCount(); ++r) {
    std::vector<std::u16string> row;
    for (std::size_t c = 0; c < result.rows.columns.size(); ++c) {
      const db2::Value& value = result.rows.At(r, c);
      row.push_back(CellText(value));
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(CustomizationPageEndToEnd, TheRunMakesWhatTheUserChose) {
  DemoPage demo;
  CNRTableInfo* products = demo.Table(u"Products");
  CNRTableInfo* customers = demo.Table(u"Customers");
  CNRTableInfo* lines = demo.Table(u"OrderLines");
  ASSERT_TRUE(products && customers && lines);

  // Products out of the run: the key that references it warns, and the user takes it out too.
  demo.ClickBox(demo.Element(products));
  EXPECT_EQ(products->GetSelected(), 0);
  CNRForeignKeyInfo* toProducts = lines->GetForeignKeyByName(u"FK_OrderLines_Products");
  ASSERT_NE(toProducts, nullptr);
  CHLVStepConfigTreeElement* keyElement = demo.Element(toProducts);
  EXPECT_NE(keyElement->m_nErrorCode, 0);
  EXPECT_FALSE(demo.page->Validate(true)) << "its referenced column is not selected";
  demo.ShowElement(keyElement);
  EXPECT_FALSE(demo.page->Warning().Message().isEmpty());
  demo.ClickBox(keyElement);
  EXPECT_EQ(toProducts->GetSelected(), 0);

  // Customers.Name: a clash first, then a new name.
  auto* field = demo.Show<CHLVConfigDialogField>(customers->GetFieldByName(u"Name"));
  ASSERT_NE(field, nullptr);
  auto* name = field->Item<QComboBox>(CHLVConfigDialogField::kName);
  name->setEditText(QStringLiteral("City"));
  EXPECT_EQ(demo.TakeBoxes(), std::vector<std::u16string>{HLVLoadString(4150)});
  name->setEditText(QStringLiteral("FullName"));
  EXPECT_TRUE(demo.TakeBoxes().empty());

  // Customers.City: another type from the map (VARCHAR for VARGRAPHIC).
  ASSERT_EQ(demo.Show<CHLVConfigDialogField>(customers->GetFieldByName(u"City")), field);
  pane_test::Choose(field->Types(), QStringLiteral("VARCHAR"));

  // OrderLines: only lines of more than one piece, previewed from the source first.
  auto* table = demo.Show<CHLVConfigDialogTable>(lines);
  ASSERT_NE(table, nullptr);
  int previewRows = -1;
  customize_ui_test::WhenModalDialog<CHLVConfigDialogFilter>([&](CHLVConfigDialogFilter* editor) {
    pane_test::Choose(editor->Item<QComboBox>(CHLVConfigDialogFilter::kColumns), QStringLiteral("Quantity"));
    auto* operators = editor->Item<QComboBox>(CHLVConfigDialogFilter::kOperators);
    operators->setCurrentIndex(6);  // >
    emit operators->activated(6);
    editor->SetItemText(CHLVConfigDialogFilter::kValue, QStringLiteral("1"));
    editor->Item<QPushButton>(CHLVConfigDialogFilter::kAdd)->click();
    editor->Item<QPushButton>(CHLVConfigDialogFilter::kRefresh)->click();
    previewRows = editor->PreviewView()->model()->rowCount();
    editor->Item<QPushButton>(IDOK)->click();
  });
  table->Item<QPushButton>(CHLVConfigDialogTable::kRowFilter)->click();
  EXPECT_EQ(previewRows, 2);
  ASSERT_NE(lines->GetFilter(), nullptr);
  EXPECT_TRUE(demo.page->Validate(true));
  EXPECT_TRUE(demo.TakeBoxes().empty());

  // Leaving the page hands the structure over; the run makes it.
  demo.page->SaveData();
  CHLVCopyRunner runner(demo.settings);
  runner.StartRun(nullptr, nullptr);
  runner.WaitForRun();
  EXPECT_EQ(runner.GetResult(), 0);

  auto tables = Query(demo, u"SELECT TABNAME FROM SYSCAT.TABLES WHERE TABSCHEMA = 'DEMO' ORDER BY TABNAME");
  std::vector<std::u16string> names;
  for (const auto& row : tables) names.push_back(nr::ToUpper(row[0]));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"CUSTOMERS", u"ORDERLINES", u"ORDERS"}));

  auto columns = Query(demo, u"SELECT COLNAME, TYPENAME FROM SYSCAT.COLUMNS WHERE TABSCHEMA = 'DEMO' AND "
                             u"UPPER(TABNAME) = 'CUSTOMERS' ORDER BY COLNO");
  std::vector<std::u16string> columnNames;
  std::u16string cityType;
  for (const auto& row : columns) {
    columnNames.push_back(nr::ToUpper(row[0]));
    if (nr::ToUpper(row[0]) == u"CITY") cityType = row[1];
  }
  EXPECT_NE(std::find(columnNames.begin(), columnNames.end(), u"FULLNAME"), columnNames.end());
  EXPECT_EQ(std::find(columnNames.begin(), columnNames.end(), u"NAME"), columnNames.end());
  EXPECT_EQ(cityType, u"VARCHAR");

  const std::u16string linesName = tables.size() == 3 ? tables[1][0] : u"OrderLines";
  auto quantities = Query(demo, u"SELECT \"Quantity\" FROM DEMO.\"" + linesName + u"\" ORDER BY 1");
  ASSERT_EQ(quantities.size(), 2u);
  EXPECT_EQ(quantities[0][0], u"2");
  EXPECT_EQ(quantities[1][0], u"3");
  auto fullNames = Query(demo, u"SELECT \"FullName\" FROM DEMO.\"" + tables[0][0] + u"\" ORDER BY 1");
  ASSERT_EQ(fullNames.size(), 5u);
  EXPECT_EQ(fullNames[0][0], u"Anna Schmidt");
}

}  // namespace
