// The customization page with each of its panes, and the table selection, over a small
// converted structure, for the catalogue of windows.
#include <QString>
#include <functional>
#include <memory>

#include "app/customize/ui/CHLVConfigDialog.h"
#include "app/customize/ui/CHLVDialogSelectedTables.h"
#include "app/customize/ui/CHLVStepConfig.h"
#include "app/settings/HLVSettings.h"
#include "app/ui/tools/WindowCatalogue.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"

namespace hlv {
namespace {

// The columns start out alike, and the first is then changed to INTEGER and made the unique
// primary key "PK_" plus the table name. An empty column list is not allowed, because m_Fields[0]
// is used unconditionally.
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
    // The ID joins table and column, as in "Orders.CustomerID", so CustomerID in Customers and in
    // Orders stay distinct when the foreign key pairs them.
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
  // The field's ID is read here, so this has to follow the loop that assigns it.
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
  // A foreign key column needs the type of the column it references, and Customers.CustomerID is
  // an INTEGER.
  orders->m_Fields[1]->SetSQLType(u"INTEGER");
  CNRForeignKeyInfo* key = g_ClassFactory.CreateForeignKeyInfo(dbDB2);
  key->SetName(u"FK_Orders_Customers");
  key->SetRefTableID(customers->GetID());
  key->SetTable(orders);
  key->m_ForeignKeyFields.Add(
      std::make_unique<CNRDB2ForeignKeyFieldInfo>(orders->m_Fields[1]->GetID(), customers->m_Fields[0]->GetID()));
  orders->m_ForeignKeys.Add(key);
  key->SetSelected(1);
  orders->m_Fields[2]->SetSelected(0);  // a mixed table
  return db;
}

// Settings over the picture structure, its clones as source and destination.
struct PictureSettings {
  // Clones first and releases last, since release() leaves the local pointer null. The target is
  // the original structure; the other two are copies that can change independently of it.
  PictureSettings() {
    std::unique_ptr<CNRDatabaseInfo> structure = PictureStructure();
    settings.m_pSourceStructure = static_cast<CNRDatabaseInfo*>(structure->Clone(0));
    settings.m_pDestinationStructure = static_cast<CNRDatabaseInfo*>(structure->Clone(0));
    settings.m_pTargetStructure = structure.release();
    settings.m_pDestinationConnectionInfo = g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2);
    settings.m_pDestinationConnectionInfo->SetDatabaseName(u"TARGET");
    settings.m_pSourceConnectionInfo = g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2);
    settings.m_pSourceConnectionInfo->SetDatabaseName(u"SOURCE");
  }
  CHLVSettings settings;
};

// The page on the node found by `pick` from the database node; null: no such node.
OpenedWindow PageOn(std::function<CHLVStepConfigTreeElement*(CHLVStepConfigTreeElement& database)> pick) {
  // The settings sit in the base class, and members of a derived class are destroyed before its
  // base, so the page goes away while the settings it points to still exist.
  struct State : PictureSettings {
    std::unique_ptr<CHLVStepConfig> page;
  };
  // The state is shared because the page must live on after this function returns; it is handed to
  // Opened together with the plain window pointer.
  auto state = std::make_shared<State>();
  state->page = std::make_unique<CHLVStepConfig>(&state->settings, nullptr);
  if (!state->page->Create(500, nullptr)) return {};
  state->page->LoadData();
  if (state->page->RootElement().m_Children.empty()) return {};
  // The picker starts from the root's first child, the database node, which is why an empty root
  // is turned away above.
  CHLVStepConfigTreeElement* element = pick(*state->page->RootElement().m_Children.front());
  if (!element) return {};
  // Selecting the node before the window is handed over makes the page open with that node's pane
  // already in place.
  state->page->SelectElement(element);
  return Opened(state, state->page.get());
}

// The first child of a node of that kind, or null.
CHLVStepConfigTreeElement* Child(CHLVStepConfigTreeElement* node, int kind) {
  // Accepting null lets lookups be chained: Child(orders(db), kind) simply gives null when there
  // is no Orders node. Only direct children are searched.
  if (node)
    for (const auto& child : node->m_Children)
      if (child->m_nKind == kind) return child.get();
  return nullptr;
}

}  // namespace

// Only registers functions. Each entry builds its own structure, settings and window when it is
// called, so the windows share no state.
void AddCustomizationWindows(WindowCatalogue& catalogue) {
  // The database, its tables, and the second table (Orders) with each of its folders and the
  // first node in each.
  using Pick = std::function<CHLVStepConfigTreeElement*(CHLVStepConfigTreeElement&)>;
  // Takes the last table node, which is Orders because PictureStructure adds it after Customers.
  // Gives null when the folder is absent or empty, and PageOn then returns an empty window.
  auto orders = [](CHLVStepConfigTreeElement& db) {
    CHLVStepConfigTreeElement* tables = Child(&db, kElementTablesFolder);
    return tables && !tables->m_Children.empty() ? tables->m_Children.back().get() : nullptr;
  };
  // A folder of Orders and, with itemKind, the first node in it.
  auto in = [orders](int folderKind, int itemKind) -> Pick {
    // Captures by value because the returned function is called long after this call's parameters
    // are gone.
    return [=](CHLVStepConfigTreeElement& db) {
      // An itemKind of 0 stands for the folder itself, so 0 cannot be used to look for a node.
      CHLVStepConfigTreeElement* folder = Child(orders(db), folderKind);
      return itemKind ? Child(folder, itemKind) : folder;
    };
  };
  const std::pair<const char*, Pick> nodes[] = {
      {"Database", [](CHLVStepConfigTreeElement& db) { return &db; }},
      {"Tables", [](CHLVStepConfigTreeElement& db) { return Child(&db, kElementTablesFolder); }},
      {"Table", orders},
      {"Fields", in(kElementFieldsFolder, 0)},
      {"Field", in(kElementFieldsFolder, kElementField)},
      {"Indexes", in(kElementIndexesFolder, 0)},
      {"Index", in(kElementIndexesFolder, kElementIndex)},
      {"ForeignKeys", in(kElementForeignKeysFolder, 0)},
      {"ForeignKey", in(kElementForeignKeysFolder, kElementForeignKey)},
  };
  // The picker is copied into the lambda, as the array ends with this function while the catalogue
  // keeps the entry. Names are joined from both parts, for example "CustomizationOnFields".
  for (const auto& [name, pick] : nodes)
    catalogue.push_back({std::string("CustomizationOn") + name, [pick = pick] { return PageOn(pick); }});

  catalogue.push_back({"TableSelection", [] {
                         // Same arrangement as in PageOn: the dialog is a member over the settings
                         // base and so is destroyed before the structures it was given.
                         struct State : PictureSettings {
                           std::unique_ptr<CHLVDialogSelectedTables> dialog;
                         };
                         auto state = std::make_shared<State>();
                         CHLVSettings& settings = state->settings;
                         state->dialog = std::make_unique<CHLVDialogSelectedTables>(
                             settings.m_pSourceConnectionInfo, settings.m_pSourceStructure,
                             settings.m_pTargetStructure, 0);
                         // The window must be built before it is handed over; if that fails,
                         // Opened receives null in place of the dialog.
                         return Opened(state, state->dialog->BuildWindow() ? state->dialog.get() : nullptr);
                       }});
}

}  // namespace hlv
