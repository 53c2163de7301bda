// Review pictures of the customization page with each of its panes, and of the table
// selection, over a small converted structure; part of tavrel-screenshots.
#include <QApplication>
#include <QString>
#include <memory>

#include "app/customize/ui/CHLVConfigDialog.h"
#include "app/customize/ui/CHLVDialogSelectedTables.h"
#include "app/customize/ui/CHLVStepConfig.h"
#include "app/settings/HLVSettings.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"

namespace hlv {
namespace {

// Events are processed between show and grab so that pending layout and painting are done before
// the picture is taken. Returns false when the file cannot be written, for example because the
// folder does not exist.
bool Save(QWidget& widget, const QString& folder, const QString& name) {
  widget.show();
  QApplication::processEvents();
  return widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Builds a table whose columns are all selected VARCHAR(40) and not nullable, then turns the first
// into the INTEGER primary key. The list must therefore hold at least one name, as m_Fields[0] is
// read without a check. IDs are derived from names: table Orders gets "t-Orders", its column Note
// "Orders.Note".
CNRTableInfo* AddTable(CNRDatabaseInfo& db, const std::u16string& name, std::initializer_list<const char16_t*> fields) {
  CNRTableInfo* table = g_ClassFactory.CreateTableInfo(dbDB2);
  table->SetName(name);
  table->SetSrcName(name);
  table->SetID(u"t-" + name);
  table->SetDatabase(&db);
  db.m_Tables.Add(table);
  for (const char16_t* fieldName : fields) {
    CNRFieldInfo* field = g_ClassFactory.CreateFieldInfo(dbDB2);
    field->SetName(fieldName);
    field->SetSrcName(fieldName);
    field->SetID(name + u"." + fieldName);
    field->SetSQLType(u"VARCHAR");
    field->SetSQLLength(40);
    field->SetNULLable(0);
    field->SetSelected(1);
    field->SetTable(table);
    table->m_Fields.Add(field);
  }
  table->m_Fields[0]->SetSQLType(u"INTEGER");
  CNRIndexInfo* key = g_ClassFactory.CreateIndexInfo(dbDB2);
  key->SetName(u"PK_" + name);
  key->SetSrcName(u"PK_" + name);
  key->SetPrimaryKey(1);
  key->SetUnique(1);
  key->SetTable(table);
  // The index refers to its column by ID, not by pointer, so the field's ID has to be set before
  // this.
  key->m_IndexFields.Add(std::make_unique<CNRDB2IndexFieldInfo>(table->m_Fields[0]->GetID(), 0, 0, 0));
  table->m_Indexes.Add(key);
  table->SetSelected(1);
  return table;
}

// Customers and Orders, the order referencing its customer.
std::unique_ptr<CNRDatabaseInfo> PictureStructure() {
  std::unique_ptr<CNRDatabaseInfo> db(g_ClassFactory.CreateDatabaseInfo(dbDB2));
  db->SetName(u"TARGET");
  CNRTableInfo* customers = AddTable(*db, u"Customers", {u"CustomerID", u"Name", u"City"});
  CNRTableInfo* orders = AddTable(*db, u"Orders", {u"OrderID", u"CustomerID", u"Note"});
  // AddTable made this column VARCHAR; it becomes INTEGER to match Customers.CustomerID, which it
  // references.
  orders->m_Fields[1]->SetSQLType(u"INTEGER");
  CNRForeignKeyInfo* key = g_ClassFactory.CreateForeignKeyInfo(dbDB2);
  key->SetName(u"FK_Orders_Customers");
  // The key finds its referenced table by ID, here "t-Customers", and its column pair as
  // "Orders.CustomerID" and "Customers.CustomerID".
  key->SetRefTableID(customers->GetID());
  key->SetTable(orders);
  key->m_ForeignKeyFields.Add(
      std::make_unique<CNRDB2ForeignKeyFieldInfo>(orders->m_Fields[1]->GetID(), customers->m_Fields[0]->GetID()));
  orders->m_ForeignKeys.Add(key);
  key->SetSelected(1);
  orders->m_Fields[2]->SetSelected(0);  // a mixed table
  return db;
}

}  // namespace

// Returns the number of pictures written. A page that cannot be created ends the run with 0, while
// a picture that fails to save is just not counted.
int RenderCustomizationWindows(const QString& folder) {
  int written = 0;
  // Declared before the page and the selection dialog, which both receive pointers to it or from
  // it; locals are destroyed in reverse order, so the settings outlive them.
  CHLVSettings settings;
  std::unique_ptr<CNRDatabaseInfo> structure = PictureStructure();
  // Both clones are taken before release() empties the unique_ptr. Source, destination and target
  // are then three separate structures with equal IDs.
  settings.m_pSourceStructure = static_cast<CNRDatabaseInfo*>(structure->Clone(0));
  settings.m_pDestinationStructure = static_cast<CNRDatabaseInfo*>(structure->Clone(0));
  settings.m_pTargetStructure = structure.release();
  settings.m_pDestinationConnectionInfo = g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2);
  settings.m_pDestinationConnectionInfo->SetDatabaseName(u"TARGET");
  settings.m_pSourceConnectionInfo = g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2);
  settings.m_pSourceConnectionInfo->SetDatabaseName(u"SOURCE");

  CHLVStepConfig page(&settings, nullptr);
  if (!page.Create(500, nullptr)) return 0;
  page.resize(660, 380);
  page.LoadData();
  // The page with each pane: the database, then every node of the second table.
  CHLVStepConfigTreeElement* database = page.RootElement().m_Children.front().get();
  CHLVStepConfigTreeElement* tables = database->m_Children.front().get();
  CHLVStepConfigTreeElement* orders = tables->m_Children.back().get();
  std::vector<CHLVStepConfigTreeElement*> shown = {database, tables, orders};
  // Inside this loop folder is a tree node and hides the path parameter of the same name. A folder
  // with children adds itself and its first node, an empty one only itself.
  for (auto& folder : orders->m_Children) {
    shown.push_back(folder.get());
    if (!folder->m_Children.empty()) shown.push_back(folder->m_Children.front().get());
  }
  for (CHLVStepConfigTreeElement* element : shown) {
    page.SelectElement(element);
    // The file name is built from the node's kind, so the list should hold one node of each kind;
    // a second one would replace the first one's picture. Save's bool adds 1 or 0 to the count.
    written += Save(page, folder, QStringLiteral("customization-%1").arg(element->m_nKind));
  }
  page.hide();

  CHLVDialogSelectedTables selection(settings.m_pSourceConnectionInfo, settings.m_pSourceStructure,
                                     settings.m_pTargetStructure, 0);
  if (selection.BuildWindow()) written += Save(selection, folder, QStringLiteral("table-selection"));
  selection.hide();
  return written;
}

}  // namespace hlv
