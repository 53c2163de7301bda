/*
 * Holds the logic of the database options pane: what each control shows, how a changed option
 * affects the others, and the bulk operations on names, letter case and field types.
 * HLVDatabasePaneState only reads the model and returns a state per control id, while the HLVSet
 * functions write the model and keep dependent options consistent. The bulk operations walk the
 * tables with their fields, and where needed indexes, foreign keys and queries, changing the model
 * in place. Database kinds are handled here as plain numbers.
 */
#include "app/customize/HLVDatabaseOptions.h"

#include <algorithm>
#include <initializer_list>

#include "core/typemap/NRCoreFieldTypeMappingAccessDAO.h"
#include "core/typemap/NRCoreFieldTypeMappingDB2.h"
#include "core/typemap/NRCoreFieldTypeMappingFirebird.h"
#include "core/typemap/NRCoreFieldTypeMappingFoxPro.h"
#include "core/typemap/NRCoreFieldTypeMappingMSSQL.h"
#include "core/typemap/NRCoreFieldTypeMappingMySQL.h"
#include "core/typemap/NRCoreFieldTypeMappingOracle.h"
#include "core/typemap/NRCoreFieldTypeMappingPostgreSQL.h"
#include "core/typemap/NRCoreFieldTypeMappingSQLite.h"
#include "model/NRDatabaseInfo.h"
#include "platform/text/Text.h"

namespace {

bool OneOf(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Needed by the checks that work by exclusion, where a number such as 0 would otherwise pass
// simply by not being on the list.
bool KnownKind(int kind) { return kind >= 1 && kind <= 23; }

}  // namespace

bool HLVShowsCloseConnections(int targetKind) { return OneOf(targetKind, {5, 8, 23}); }

bool HLVShowsBulkInsert(int destinationKind) {
  return KnownKind(destinationKind) && !OneOf(destinationKind, {2, 10, 11, 12, 14, 15, 16, 17, 19, 21, 22});
}

bool HLVOffersQuant(int sourceKind) { return OneOf(sourceKind, {1, 5, 8, 10, 13, 18, 20, 23}); }

bool HLVShowsCaseBoxes(int targetKind) {
  return KnownKind(targetKind) && !OneOf(targetKind, {2, 4, 10, 11, 12, 13, 19, 22});
}

// Computed afresh from the model on each call, so after an HLVSet function a new call gives the
// matching states.
std::map<int, HLVControlState> HLVDatabasePaneState(CNRDatabaseInfo& db, int sourceKind, int destinationKind,
                                                    bool remapOffered) {
  std::map<int, HLVControlState> state;
  // A checked value of -1 marks a control for which no tick is given, such as a label.
  auto set = [&](int id, bool visible, bool enabled, int checked = -1) { state[id] = {visible, enabled, checked}; };
  const int targetKind = db.GetDBType();
  // Serves both as the tick of the logs box and as the gate for the two script boxes, which show
  // no tick while logs are off, whatever the model stores.
  const int logs = db.GetCreateLogsEnabled() ? 1 : 0;
  set(kDbOverwrite, true, true, db.GetOverwriteDatabase() ? 1 : 0);
  set(kDbCloseConnections, HLVShowsCloseConnections(targetKind), db.GetOverwriteDatabase() != 0,
      db.GetCloseExistingConnections() ? 1 : 0);
  set(kDbCreateLogs, true, true, logs);
  set(kDbCreateDiff, true, logs != 0, logs && db.GetCreateDiff() ? 1 : 0);
  set(kDbCreateUndiff, true, logs != 0, logs && db.GetCreateUndiff() ? 1 : 0);
  set(kDbLogsLabel, true, true);
  set(kDbBulkInsert, HLVShowsBulkInsert(destinationKind), true, db.GetBulkInsert() ? 1 : 0);
  // The portion size controls follow the stored option itself, not whether the source kind offers
  // it.
  const bool quant = db.GetQuant() != 0;
  set(kDbQuant, HLVOffersQuant(sourceKind), true, quant ? 1 : 0);
  set(kDbMaxQuant, quant, true);
  set(kDbMaxQuantText, quant, true);
  set(kDbThreads, true, false);
  for (int id : {kDbThreadsLabel, kDbThreadsLabel2, kDbThreadsText, kDbThreadsBound}) set(id, true, false);
  set(kDbHidden1, false, true);
  set(kDbHidden2, false, true);
  const bool cases = HLVShowsCaseBoxes(targetKind);
  // One number drives three boxes, so at most one is ticked: 1 is upper, 2 lower and 3 words.
  // HLVCaseModeForClick uses the same numbers.
  const int mode = db.GetCaseState();
  set(kDbCaseLower, cases, true, mode == 2 ? 1 : 0);
  set(kDbCaseUpper, cases, true, mode == 1 ? 1 : 0);
  set(kDbCaseWords, cases, true, mode == 3 ? 1 : 0);
  set(kDbCaseLabel, cases, true);
  // The trigger options exist only for a pair whose engines both keep a history store.
  const bool triggers = db.GetWithTriggers() != 0;
  // Gates the options that depend on it. The master-only box also needs bidirectional sync to be
  // off, the same exclusion that HLVSetBidirectional applies.
  const bool clean = db.GetCleanHistoryAfterUse() != 0;
  set(kDbTriggersLabel, triggers, clean);
  set(kDbCleanHistory, triggers, true, clean ? 1 : 0);
  set(kDbBidirectional, triggers && db.GetWithBidirectional() != 0, clean, db.GetBidirectionalSync() ? 1 : 0);
  set(kDbOnlyMaster, triggers, clean && !db.GetBidirectionalSync(), db.GetUseTriggersOnlyMaster() ? 1 : 0);
  for (int id : {kDbTypeFrom, kDbTypeLabel1, kDbTypeLabel2, kDbTypeLabel3}) set(id, remapOffered, true);
  return state;
}

// Raises the trigger and bidirectional flags when both ends support them, but never lowers them.
// If either database is null, the flags stay as they were.
void HLVApplyDatabasePaneDefaults(CNRDatabaseInfo& db, CNRDatabaseInfo* source, CNRDatabaseInfo* destination) {
  if (source && destination) {
    if (source->GetHaveTriggers() && destination->GetHaveTriggers()) db.SetWithTriggers(1);
    if (source->GetHaveBidirectional() && destination->GetHaveBidirectional()) db.SetWithBidirectional(1);
  }
  // Runs after the flags above, so a pair that has just gained triggers keeps its stored choice.
  if (!db.GetWithTriggers()) db.SetCleanHistoryAfterUse(0);
  // The thread slider is held at 1 and stores its position; the portion slider its own.
  db.SetThreadsCount(1);
  // A stored 0 becomes 1 and 25000 becomes 10000.
  db.SetMaxQuant(std::clamp(db.GetMaxQuant(), 1, 10000));
}

void HLVSetCreateLogs(CNRDatabaseInfo& db, int value) {
  db.SetCreateLogsEnabled(value ? 1 : 0);
  // Both scripts depend on logs. Turning logs on again does not bring the earlier choices back.
  if (!value) {
    db.SetCreateDiff(0);
    db.SetCreateUndiff(0);
  }
}

void HLVSetCleanHistory(CNRDatabaseInfo& db, int value) {
  // Sync and master-only need the history cleaning, so they go off with it and stay off when it
  // returns.
  if (!value) {
    db.SetBidirectionalSync(0);
    db.SetUseTriggersOnlyMaster(0);
  }
  db.SetCleanHistoryAfterUse(value ? 1 : 0);
}

void HLVSetBidirectional(CNRDatabaseInfo& db, int value) {
  db.SetBidirectionalSync(value ? 1 : 0);
  // The two options exclude each other, and switching sync off does not restore master-only.
  if (value) db.SetUseTriggersOnlyMaster(0);
}

void HLVSetOverwriteDatabase(CNRDatabaseInfo& db, int value) {
  db.SetOverwriteDatabase(value ? 1 : 0);
  const int kind = db.GetDBType();
  if (!value && (kind == 5 || kind == 8)) db.SetCloseExistingConnections(0);
}

int HLVCaseModeForClick(int boxId, bool ticked) {
  // Unticking gives mode 0, no conversion, whichever box it was.
  if (!ticked) return 0;
  return boxId == kDbCaseLower ? 2 : boxId == kDbCaseUpper ? 1 : boxId == kDbCaseWords ? 3 : 0;
}

// The mode is stored on the database and also copied to its tables, their fields, indexes and
// foreign keys, and the queries, replacing any mode set on a single object.
void HLVSetCaseMode(CNRDatabaseInfo& db, std::int16_t mode) {
  db.SetCaseState(mode);
  for (CNRTableInfo* table : db.m_Tables) {
    table->SetCaseMode(mode);
    for (CNRFieldInfo* field : table->m_Fields) field->SetCaseMode(mode);
    for (CNRIndexInfo* index : table->m_Indexes) index->SetCaseMode(mode);
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys) key->SetCaseMode(mode);
  }
  for (CNRQueryInfo* query : db.m_Queries) query->SetCaseMode(mode);
}

std::u16string HLVReplaceNameCharacters(const std::u16string& name, const std::u16string& symbols,
                                        const std::u16string& replacement) {
  std::u16string result = name;
  // One pass per symbol, in the order given. With symbols " -" and replacement "_", "my table-1"
  // becomes "my_table-1" and then "my_table_1". A replacement that contains a later symbol is
  // itself changed by that symbol's pass.
  for (char16_t symbol : symbols) nr::ReplaceAll(result, std::u16string_view(&symbol, 1), replacement);
  return result;
}

namespace {

// The objects whose names must stay apart from one another.
using Family = std::vector<CNRObjectInfo*>;

// Ignores letter case but skips the object itself, so an object never clashes with its own present
// name.
bool NameTaken(const Family& family, const CNRObjectInfo* object, const std::u16string& name) {
  for (CNRObjectInfo* other : family) {
    if (other != object && nr::EqualsNoCase(other->GetName(), name)) return true;
  }
  return false;
}

// Carries the answers and results of one renaming run from object to object. It keeps only a
// reference to the callback, which must outlive the walk, but has its own copies of the symbols
// and the replacement.
class ReplacementWalk {
 public:
  ReplacementWalk(CNRDatabaseInfo& db, const HLVRenameAsk& ask)
      : ask(ask), symbols(db.GetGarbageSymbols()), replacement(db.GetGarbageReplace()) {}

  const HLVRenameAsk& ask;
  std::u16string symbols, replacement;
  int applyToAll = 0;
  std::vector<std::u16string> clashes;

  void Visit(CNRObjectInfo* object, const Family& family) {
    const std::u16string name = object->GetName();
    if (name.find_first_of(symbols) == std::u16string::npos) return;
    std::u16string proposal = HLVReplaceNameCharacters(name, symbols, replacement);
    // Once applyToAll is nonzero, later objects are renamed without a question. Until then a
    // refusal leaves just this object as it is.
    if (!applyToAll && !ask(name, proposal, applyToAll)) return;
    // Happens, for example, when a symbol is replaced by itself.
    if (proposal == name) return;
    // Names are compared as they stand now, including renames made earlier in the walk. With "_"
    // as replacement, "a b" becomes "a_b", and "a-b" in the same family then keeps its name and is
    // reported as a clash.
    if (NameTaken(family, object, proposal)) {
      clashes.push_back(name + u" -> " + proposal);
      return;
    }
    object->SetName(proposal);
  }
};

}  // namespace

std::vector<std::u16string> HLVReplaceNameCharactersEverywhere(CNRDatabaseInfo& db, const HLVRenameAsk& ask) {
  ReplacementWalk walk(db, ask);
  if (walk.symbols.empty()) return {};
  Family relations;  // tables and views share one name space
  for (CNRTableInfo* table : db.m_Tables) relations.push_back(table);
  for (CNRQueryInfo* query : db.m_Queries) relations.push_back(query);
  for (CNRTableInfo* table : db.m_Tables) {
    walk.Visit(table, relations);
    // Fields, indexes and foreign keys are each compared only with their own sort within one
    // table. The lists hold pointers, so a rename is seen by the checks that follow.
    const Family fields(table->m_Fields.begin(), table->m_Fields.end());
    for (CNRFieldInfo* field : table->m_Fields) walk.Visit(field, fields);
    const Family indexes(table->m_Indexes.begin(), table->m_Indexes.end());
    for (CNRIndexInfo* index : table->m_Indexes) walk.Visit(index, indexes);
    const Family keys(table->m_ForeignKeys.begin(), table->m_ForeignKeys.end());
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys) walk.Visit(key, keys);
  }
  // Views come after all tables, so when both would end up with the same new name the table gets
  // it and the view is listed as a clash.
  for (CNRQueryInfo* query : db.m_Queries) walk.Visit(query, relations);
  return walk.clashes;
}

// Returns null for 12, 22 and numbers outside 1 to 23, so the result must be tested before use.
std::unique_ptr<CNRCoreFieldTypeMapping> HLVMakeFieldTypeMapping(int kind, const std::u16string& version) {
  switch (kind) {
    case 1: case 3: case 4: return std::make_unique<CNRCoreFieldTypeMappingMySQL>(version);
    case 2: return std::make_unique<CNRCoreFieldTypeMappingAccessDAO>();
    case 5: case 6: case 7: return std::make_unique<CNRCoreFieldTypeMappingPostgreSQL>(version);
    case 8: case 9: case 20: case 23: return std::make_unique<CNRCoreFieldTypeMappingMSSQL>(version);
    case 10: case 11: return std::make_unique<CNRCoreFieldTypeMappingFoxPro>();
    case 13: return std::make_unique<CNRCoreFieldTypeMappingSQLite>();
    case 14: case 15: case 21: return std::make_unique<CNRCoreFieldTypeMappingFirebird>();
    case 16: case 17: return std::make_unique<CNRCoreFieldTypeMappingOracle>();
    case 18: case 19: return std::make_unique<CNRCoreFieldTypeMappingDB2>();
    default: return nullptr;
  }
}

std::vector<std::u16string> HLVSortedTypeNames(CNRCoreFieldTypeMapping& mapping) {
  std::vector<std::u16string> names = mapping.GetCompleteMap();
  // Sorts a local copy by character code, which puts capitals before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the number of fields given the new type. Fields of another type, and those for which the
// mapping creates nothing, are left out of the count.
int HLVRemapFieldTypes(CNRDatabaseInfo& db, CNRCoreFieldTypeMapping& mapping, const std::u16string& from,
                       const std::u16string& to) {
  int changed = 0;
  const bool doubleToDecimal = db.GetDBType() == 1 && nr::EqualsNoCase(from, u"DOUBLE") && nr::EqualsNoCase(to, u"DECIMAL");
  for (CNRTableInfo* table : db.m_Tables) {
    for (CNRFieldInfo* field : table->m_Fields) {
      if (!nr::EqualsNoCase(field->GetSQLType(), from)) continue;
      // The mapping has to be given the field before CreateType is asked to convert it.
      mapping.SetOriginalFieldInfo(field);
      CNRFieldInfo* typed = mapping.CreateType(field->GetID(), to);
      if (!typed) continue;
      // The new type is recorded as the user's mapping as well. RefreshFieldText in the tree
      // copies mapped values back over the SQL ones, so both sets have to agree.
      typed->SetTypeMapped(typed->GetSQLType());
      typed->UpdateTypeMappedString();
      typed->SetAutoIncrMapped(typed->GetAutoIncrement());
      typed->SetUnsignedMapped(typed->GetUnsigned());
      if (typed->HaveLength()) typed->SetLengthMapped(typed->GetSQLLength());
      if (typed->HaveScale()) typed->SetScaleMapped(typed->GetSQLScale());
      // Must follow the general copy above, which would otherwise overwrite the 10 and 4. It
      // applies only to a database of kind 1.
      if (doubleToDecimal) {
        typed->SetLengthMapped(10);
        typed->SetScaleMapped(4);
      }
      mapping.GetErrors();
      ++changed;
    }
  }
  return changed;
}
