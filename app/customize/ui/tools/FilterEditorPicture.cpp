// The review picture of the row filter editor: a table's conditions and the statement built from
// them, before any preview (no database is contacted); part of tavrel-screenshots.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <memory>

#include "app/customize/ui/CHLVConfigDialogFilter.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"

namespace hlv {

// Returns 1 when the picture was saved and 0 when the window could not be built or the file not
// written.
int RenderFilterEditor(const QString& folder) {
  std::unique_ptr<CNRDatabaseInfo> db(g_ClassFactory.CreateDatabaseInfo(dbDB2));
  CNRTableInfo* table = g_ClassFactory.CreateTableInfo(dbDB2);
  table->SetName(u"ORDERLINES");
  table->SetSrcName(u"ORDERLINES");
  table->SetDatabase(db.get());
  db->m_Tables.Add(table);
  for (const char16_t* name : {u"ORDERID", u"LINENO", u"QUANTITY", u"NOTE"}) {
    CNRFieldInfo* field = g_ClassFactory.CreateFieldInfo(dbDB2);
    field->SetName(name);
    field->SetSrcName(name);
    // The comparison goes through std::u16string to compare characters; two plain pointers would
    // be compared by address. Only NOTE becomes VARCHAR.
    field->SetSQLType(name == std::u16string(u"NOTE") ? u"VARCHAR" : u"INTEGER");
    field->SetTable(table);
    table->m_Fields.Add(field);
  }
  std::unique_ptr<CNRDatabaseConnectionInfo> source(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2));
  // The schema setter is reached through the DB2 type, hence the cast from the general connection
  // info.
  if (auto* db2 = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(source.get())) db2->SetSchema(u"APP");
  CHLVConfigDialogFilter editor(table, dbDB2, source.get(), nullptr);
  if (!editor.BuildWindow()) return 0;
  // Setting an index in code does not emit activated, which Qt sends only for a user's choice, so
  // the signal is emitted by hand for column and operator. The click on the add button then takes
  // over the condition.
  auto add = [&](int column, int op, int join, const QString& value) {
    auto* columns = editor.Item<QComboBox>(CHLVConfigDialogFilter::kColumns);
    columns->setCurrentIndex(column);
    emit columns->activated(column);
    auto* operators = editor.Item<QComboBox>(CHLVConfigDialogFilter::kOperators);
    operators->setCurrentIndex(op);
    emit operators->activated(op);
    editor.Item<QComboBox>(CHLVConfigDialogFilter::kJoin)->setCurrentIndex(join);
    editor.SetItemText(CHLVConfigDialogFilter::kValue, value);
    editor.Item<QPushButton>(CHLVConfigDialogFilter::kAdd)->click();
  };
  // With the columns in field order, index 2 is QUANTITY, compared with 1, and index 3 is NOTE,
  // with an empty value and the other join setting.
  add(2, 6, 0, QStringLiteral("1"));
  add(3, 0, 1, QString());
  editor.show();
  QApplication::processEvents();
  return editor.grab().save(folder + QStringLiteral("/row-filter-editor.png")) ? 1 : 0;
}

}  // namespace hlv
