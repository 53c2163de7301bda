// The row filter editor for the catalogue of windows: a table's conditions and the statement
// built from them, before any preview (no database is contacted).
#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <memory>

#include "app/customize/ui/CHLVConfigDialogFilter.h"
#include "app/ui/tools/WindowCatalogue.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"

namespace hlv {

namespace {

// Prepares the editor with two conditions already entered, and returns an empty window if it
// cannot be built. Everything the editor points to lives in one shared state, since locals would
// be gone before the window is used.
OpenedWindow FilterEditor() {
  struct State {
    // The member order matters: destruction runs backwards, so the editor goes first, then the
    // connection info, then the database with the table being edited.
    std::unique_ptr<CNRDatabaseInfo> db;
    std::unique_ptr<CNRDatabaseConnectionInfo> source;
    std::unique_ptr<CHLVConfigDialogFilter> editor;
  };
  auto state = std::make_shared<State>();
  state->db.reset(g_ClassFactory.CreateDatabaseInfo(dbDB2));
  CNRDatabaseInfo* db = state->db.get();
  CNRTableInfo* table = g_ClassFactory.CreateTableInfo(dbDB2);
  table->SetName(u"ORDERLINES");
  table->SetSrcName(u"ORDERLINES");
  table->SetDatabase(db);
  db->m_Tables.Add(table);
  for (const char16_t* name : {u"ORDERID", u"LINENO", u"QUANTITY", u"NOTE"}) {
    CNRFieldInfo* field = g_ClassFactory.CreateFieldInfo(dbDB2);
    field->SetName(name);
    field->SetSrcName(name);
    // Wrapping the literal in a std::u16string compares the text and not the addresses.
    field->SetSQLType(name == std::u16string(u"NOTE") ? u"VARCHAR" : u"INTEGER");
    field->SetTable(table);
    table->m_Fields.Add(field);
  }
  state->source.reset(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2));
  if (auto* db2 = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(state->source.get())) db2->SetSchema(u"APP");
  state->editor = std::make_unique<CHLVConfigDialogFilter>(table, dbDB2, state->source.get(), nullptr);
  CHLVConfigDialogFilter& editor = *state->editor;
  if (!editor.BuildWindow()) return {};
  // Plays a user's input: combo boxes changed in code do not emit activated, so the lambda does it
  // for the column and the operator. The join needs only its index.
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
  // Indexes count from 0, so in field order these are conditions on QUANTITY and NOTE; the second
  // has no value.
  add(2, 6, 0, QStringLiteral("1"));
  add(3, 0, 1, QString());
  return Opened(state, &editor);
}

}  // namespace

// Stores the function itself, so nothing is built until the catalogue entry is called.
void AddFilterEditorWindow(WindowCatalogue& catalogue) { catalogue.push_back({"RowFilterEditor", FilterEditor}); }

}  // namespace hlv
