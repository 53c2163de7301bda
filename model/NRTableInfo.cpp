/*
 * Keeps a table's copy options in step with the selection of its fields, indexes and foreign keys,
 * and finds, checks, copies and stores those parts. Changes run both ways: a setter pushes its
 * value down to the parts, while UpdateSelection works the options out again from the parts. A
 * shared counter keeps the second from running inside the first, and the database is then told of
 * the change. Stored data and Configure bypass the setters and assign the options directly. The
 * filter depends on the fields, so the fields must be in place before SetFilter is called.
 */
#include "model/NRTableInfo.h"

#include "model/NRChildSections.h"
#include "model/NRDatabaseInfo.h"

using nr_model::FindChild;

// Raised while a setter runs, so that the UpdateSelection calls its parts make are ignored.
class CNRTableInfo::UpdateGuard {
 public:
  // A counter and not a flag, because setters nest: SetSelected calls SetCopyStructure, which
  // calls SetCopyIndexes. Updates count again only when the outermost guard goes.
  explicit UpdateGuard(CNRTableInfo& table) : table_(table) { ++table_.m_nUpdateGuard; }
  ~UpdateGuard() { --table_.m_nUpdateGuard; }
  UpdateGuard(const UpdateGuard&) = delete;
  UpdateGuard& operator=(const UpdateGuard&) = delete;

 private:
  CNRTableInfo& table_;
};

CNRTableInfo::CNRTableInfo() = default;

// The cached unique index is not taken over, as it points into the other table's list. The parts
// are cloned below, so the two tables share none of them.
CNRTableInfo::CNRTableInfo(const CNRTableInfo& other, int onlySelected)
    : CNRSourceInfo(other, onlySelected),
      m_mapExtraTexts(other.m_mapExtraTexts),
      m_nCopyStructure(other.m_nCopyStructure),
      m_nCopyIndexes(other.m_nCopyIndexes),
      m_nCopyForeignKeys(other.m_nCopyForeignKeys),
      m_nCopyData(other.m_nCopyData),
      m_nOverwriteTable(other.m_nOverwriteTable),
      m_nTruncateTable(other.m_nTruncateTable),
      m_nModifyFields(other.m_nModifyFields),
      m_nModifyIndexes(other.m_nModifyIndexes),
      m_nModifyForeignKeys(other.m_nModifyForeignKeys),
      m_nSyncInsert(other.m_nSyncInsert),
      m_nSyncUpdate(other.m_nSyncUpdate),
      m_nSyncDrop(other.m_nSyncDrop),
      m_nChunkSize(other.m_nChunkSize) {
  // Clones one list of parts in order, leaving out nulls and, when asked, unselected parts. Each
  // copy is tied to this table before the list takes ownership.
  auto take = [&](auto& into, const auto& from) {
    for (auto* part : from) {
      if (!part || (onlySelected && !part->GetSelected())) continue;
      using Part = std::remove_pointer_t<decltype(part)>;
      std::unique_ptr<Part> copy(static_cast<Part*>(part->Clone(0)));
      if (!copy) continue;
      copy->SetTable(this);
      into.Add(std::move(copy));
    }
  };
  take(m_Fields, other.m_Fields);
  take(m_Indexes, other.m_Indexes);
  take(m_ForeignKeys, other.m_ForeignKeys);
  // Comes after the fields, because SetFilter drops items whose field this table lacks. With
  // onlySelected, conditions on fields left out of the copy go as well.
  SetFilter(other.m_pFilter.get());
}

CNRTableInfo::~CNRTableInfo() = default;

// The unique index is a bare pointer into m_Indexes, so it is cleared together with the list and
// marked for a new search.
void CNRTableInfo::ClearChildren() {
  m_Fields.RemoveAll();
  m_Indexes.RemoveAll();
  m_ForeignKeys.RemoveAll();
  m_pFilter.reset();
  m_pUniqueIndex = nullptr;
  m_nUniqueIndexStale = 1;
}

bool CNRTableInfo::DatabaseOverwrites() { return m_pDatabase && m_pDatabase->GetOverwriteDatabase(); }

void CNRTableInfo::NotifyDatabase() {
  if (m_pDatabase) m_pDatabase->UpdateSelection();
}

// Switches structure and data together. The two setters work m_nSelected out again: going from 1
// to 0 with both on, SetCopyStructure(0) puts it back to 1 because data is still copied, and
// SetCopyData(0) then brings it to 0. That is the course when the database does not overwrite.
void CNRTableInfo::SetSelected(std::int32_t selected) {
  if (selected == m_nSelected) return;
  UpdateGuard guard(*this);
  m_nSelected = selected;
  SetCopyStructure(selected);
  SetCopyData(selected);
  NotifyDatabase();
}

std::int32_t CNRTableInfo::GetCopyStructure() { return m_nCopyStructure; }
// A table without indexes reports 0, but the flag itself is kept, and it is the flag that
// Serialize stores.
std::int32_t CNRTableInfo::GetCopyIndexes() { return m_Indexes.empty() ? 0 : m_nCopyIndexes; }
std::int32_t CNRTableInfo::GetCopyForeignKeys() { return m_ForeignKeys.empty() ? 0 : m_nCopyForeignKeys; }
std::int32_t CNRTableInfo::GetCopyData() { return m_nCopyData; }
std::int32_t CNRTableInfo::GetSyncInsert() { return m_nSyncInsert; }
std::int32_t CNRTableInfo::GetSyncUpdate() { return m_nSyncUpdate; }
std::int32_t CNRTableInfo::GetSyncDrop() { return m_nSyncDrop; }
std::int32_t CNRTableInfo::GetOverwriteTable() { return m_nOverwriteTable; }
std::int32_t CNRTableInfo::GetTruncateTable() { return m_nTruncateTable; }
std::int32_t CNRTableInfo::GetModifyFields() { return m_nModifyFields; }
std::int32_t CNRTableInfo::GetModifyIndexes() { return m_nModifyIndexes; }
std::int32_t CNRTableInfo::GetModifyForeignKeys() { return m_nModifyForeignKeys; }
CNRDatabaseInfo* CNRTableInfo::GetDatabase() { return m_pDatabase; }

// Structure and data each keep the table selected, so it is deselected only when both are off.
// Turning structure on or off also carries the indexes and foreign keys with it.
void CNRTableInfo::SetCopyStructure(std::int32_t value) {
  if (value == m_nCopyStructure) return;
  UpdateGuard guard(*this);
  m_nCopyStructure = value;
  m_nSelected = (value || m_nCopyData) ? 1 : 0;
  // While data is copied the field selection says which columns to copy, so a change of structure
  // leaves it alone.
  if (!m_nCopyData)
    for (CNRFieldInfo* field : m_Fields)
      if (field) field->SetSelected(value);
  // Needs m_nCopyStructure set beforehand, because SetCopyIndexes and SetCopyForeignKeys refuse to
  // turn on without it.
  SetCopyIndexes(value);
  SetCopyForeignKeys(value);
  if (!value) {
    // A database that is overwritten has no table left to take data without its structure, so data
    // goes off too. SetCopyData has the opposite rule; the two calls cannot loop, as a setter
    // returns when its value is already set.
    if (m_nCopyData && DatabaseOverwrites()) SetCopyData(0);
    m_nOverwriteTable = m_nTruncateTable = m_nModifyFields = 0;
  } else if (DatabaseOverwrites()) {
    SetOverwriteTable(1);
  }
  // The nested setters notify as well, so one change can reach the database several times.
  NotifyDatabase();
}

// Indexes cannot be turned on without the structure; turning them off is accepted at any time.
// Turning them off also ends their modification.
void CNRTableInfo::SetCopyIndexes(std::int32_t value) {
  if (value == m_nCopyIndexes || (value && !m_nCopyStructure)) return;
  UpdateGuard guard(*this);
  m_nCopyIndexes = value;
  // The guard above must be alive here, or an index reporting its change would have the options
  // worked out from a half-changed list.
  for (CNRIndexInfo* index : m_Indexes)
    if (index) index->SetSelected(value);
  if (!value) m_nModifyIndexes = 0;
}

// Follows the rules of SetCopyIndexes: turning on needs the structure, and turning off clears the
// matching modify option.
void CNRTableInfo::SetCopyForeignKeys(std::int32_t value) {
  if (value == m_nCopyForeignKeys || (value && !m_nCopyStructure)) return;
  UpdateGuard guard(*this);
  m_nCopyForeignKeys = value;
  for (CNRForeignKeyInfo* key : m_ForeignKeys)
    if (key) key->SetSelected(value);
  if (!value) m_nModifyForeignKeys = 0;
}

// Mirrors SetCopyStructure: the fields follow the value only while the structure is not copied,
// and the table stays selected as long as one of the two is on.
void CNRTableInfo::SetCopyData(std::int32_t value) {
  if (value == m_nCopyData) return;
  UpdateGuard guard(*this);
  m_nCopyData = value;
  m_nSelected = (value || m_nCopyStructure) ? 1 : 0;
  if (!m_nCopyStructure)
    for (CNRFieldInfo* field : m_Fields)
      if (field) field->SetSelected(value);
  // The sync options make no sense without data. They are not restored when data is turned on
  // again, so the caller must set them anew.
  if (!value) m_nSyncInsert = m_nSyncUpdate = m_nSyncDrop = 0;
  else if (!m_nCopyStructure && DatabaseOverwrites()) SetCopyStructure(1);
  NotifyDatabase();
}

void CNRTableInfo::SetSyncInsert(std::int32_t value) { m_nSyncInsert = value; }
void CNRTableInfo::SetSyncUpdate(std::int32_t value) { m_nSyncUpdate = value; }
void CNRTableInfo::SetSyncDrop(std::int32_t value) { m_nSyncDrop = value; }
void CNRTableInfo::SetTruncateTable(std::int32_t value) { m_nTruncateTable = value; }
void CNRTableInfo::SetDatabase(CNRDatabaseInfo* database) { m_pDatabase = database; }

// Cannot be turned off while the database itself is overwritten, nor turned on without the
// structure. A refused value is dropped silently, so a caller that needs the result must read it
// back.
void CNRTableInfo::SetOverwriteTable(std::int32_t value) {
  if (value == m_nOverwriteTable) return;
  if (!value && DatabaseOverwrites()) return;
  if (value && !m_nCopyStructure) return;
  m_nOverwriteTable = value;
  if (value) {
    // A table that is created anew has nothing to truncate, modify or sync, so overwriting clears
    // those options.
    m_nTruncateTable = m_nModifyFields = m_nModifyIndexes = m_nModifyForeignKeys = 0;
    m_nSyncInsert = m_nSyncUpdate = m_nSyncDrop = 0;
  }
}

// Modifying needs a copied structure and a table that is not overwritten; 0 is accepted in every
// state.
void CNRTableInfo::SetModifyFields(std::int32_t value) {
  if (value && !(m_nCopyStructure && !m_nOverwriteTable)) return;
  m_nModifyFields = value;
}

// Depends on the index option and not directly on the structure, which SetCopyIndexes has already
// required.
void CNRTableInfo::SetModifyIndexes(std::int32_t value) {
  if (value && !(m_nCopyIndexes && !m_nOverwriteTable)) return;
  m_nModifyIndexes = value;
}

void CNRTableInfo::SetModifyForeignKeys(std::int32_t value) {
  if (value && !(m_nCopyForeignKeys && !m_nOverwriteTable)) return;
  m_nModifyForeignKeys = value;
}

// Works the options out from the selection of the parts, the reverse of what the setters do. Calls
// that arrive while a setter is changing the parts are ignored.
void CNRTableInfo::UpdateSelection(int /*partSelection*/) {
  if (m_nUpdateGuard) return;
  auto anySelected = [](const auto& parts) {
    for (auto* part : parts)
      if (part && part->GetSelected()) return true;
    return false;
  };
  const bool anyField = anySelected(m_Fields);
  const bool anyIndex = anySelected(m_Indexes);
  const bool anyKey = anySelected(m_ForeignKeys);

  m_nSelected = (anyField || anyIndex || anyKey) ? 1 : 0;
  if (!m_nSelected) {
    m_nCopyStructure = m_nCopyData = 0;
  } else if (!m_nCopyStructure && !m_nCopyData) {
    m_nCopyStructure = m_nCopyData = 1;
  }
  if (!anyField) m_nCopyData = 0;
  m_nCopyIndexes = anyIndex ? 1 : 0;
  m_nCopyForeignKeys = anyKey ? 1 : 0;
  if (!anyField) m_nModifyFields = 0;
  if (!anyIndex) m_nModifyIndexes = 0;
  if (!anyKey) m_nModifyForeignKeys = 0;
  NotifyDatabase();
}

CNRIndexInfo* CNRTableInfo::GetPrimaryKeyIndex() {
  for (CNRIndexInfo* index : m_Indexes)
    if (index && index->GetPrimaryKey()) return index;
  return nullptr;
}

// No table equals another, not even itself, so the operator cannot be used to look for a table in
// a list.
bool CNRTableInfo::operator==(CNRObjectInfo& /*other*/) { return false; }
// The qualified name calls this class's operator directly, without virtual dispatch, so the result
// is true here.
bool CNRTableInfo::operator!=(CNRObjectInfo& other) { return !CNRTableInfo::operator==(other); }

CNRSourceFildInfo* CNRTableInfo::GetFieldByID(std::u16string id) {
  return FindChild(m_Fields, id, [](CNRFieldInfo* f) { return f->GetID(); });
}
CNRSourceFildInfo* CNRTableInfo::GetFieldByName(std::u16string name) {
  return FindChild(m_Fields, name, [](CNRFieldInfo* f) { return f->GetName(); });
}
CNRSourceFildInfo* CNRTableInfo::GetFieldBySrcName(std::u16string srcName) {
  return FindChild(m_Fields, srcName, [](CNRFieldInfo* f) { return f->GetSrcName(); });
}
CNRIndexInfo* CNRTableInfo::GetIndexByID(std::u16string id) {
  return FindChild(m_Indexes, id, [](CNRIndexInfo* i) { return i->GetID(); });
}
CNRIndexInfo* CNRTableInfo::GetIndexByName(std::u16string name) {
  return FindChild(m_Indexes, name, [](CNRIndexInfo* i) { return i->GetName(); });
}
CNRIndexInfo* CNRTableInfo::GetIndexBySrcName(std::u16string srcName) {
  return FindChild(m_Indexes, srcName, [](CNRIndexInfo* i) { return i->GetSrcName(); });
}
CNRForeignKeyInfo* CNRTableInfo::GetForeignKeyByID(std::u16string id) {
  return FindChild(m_ForeignKeys, id, [](CNRForeignKeyInfo* k) { return k->GetID(); }, true);
}
CNRForeignKeyInfo* CNRTableInfo::GetForeignKeyByName(std::u16string name) {
  return FindChild(m_ForeignKeys, name, [](CNRForeignKeyInfo* k) { return k->GetName(); });
}
CNRForeignKeyInfo* CNRTableInfo::GetForeignKeyBySrcName(std::u16string srcName) {
  return FindChild(m_ForeignKeys, srcName, [](CNRForeignKeyInfo* k) { return k->GetSrcName(); });
}

// The lookup returns the common field type; the cast gives callers the table's own field type and
// leaves a null as null.
CNRFieldInfo* CNRTableInfo::FindFieldByName(const std::u16string& name) {
  return dynamic_cast<CNRFieldInfo*>(GetFieldByName(name));
}

// The result is cached, a null one included. Code that changes m_Indexes after the first call must
// raise m_nUniqueIndexStale, as ClearChildren does, or the old pointer is returned.
CNRIndexInfo* CNRTableInfo::GetUniqueIndex() {
  if (m_nUniqueIndexStale) {
    m_pUniqueIndex = nullptr;
    for (CNRIndexInfo* index : m_Indexes)
      if (index && index->GetUnique()) {
        m_pUniqueIndex = index;
        break;
      }
    m_nUniqueIndexStale = 0;
  }
  return m_pUniqueIndex;
}

// Prefers the primary key, then the unique index with the fewest columns. Among equals the first
// wins: with 3, 2 and 2 columns the second index is returned. Whether the index or its fields are
// selected plays no part.
CNRIndexInfo* CNRTableInfo::GetKeyIndex() {
  if (CNRIndexInfo* primary = GetPrimaryKeyIndex()) return primary;
  CNRIndexInfo* best = nullptr;
  for (CNRIndexInfo* index : m_Indexes) {
    if (!index || !index->GetUnique()) continue;
    if (!best || index->m_IndexFields.size() < best->m_IndexFields.size()) best = index;
    // One column is short enough, so the search stops there.
    if (best->m_IndexFields.size() == 1) break;
  }
  return best;
}

// Adds to the caller's map without clearing it; only the keys carry meaning, the values are null.
// Three sources are tried in turn: the primary key, the first unique index with a selected field
// that takes no nulls, and finally the unique indexes with nullable fields.
void CNRTableInfo::GetKeyFieldNames(std::map<std::u16string, void*>& names) {
  auto selectedField = [&](CNRIndexFieldInfo* column) -> CNRFieldInfo* {
    CNRFieldInfo* field = column ? FindFieldByName(column->GetFieldName()) : nullptr;
    return field && field->GetSelected() ? field : nullptr;
  };
  bool added = false;
  if (CNRIndexInfo* primary = GetPrimaryKeyIndex())
    for (CNRIndexFieldInfo* column : primary->m_IndexFields)
      if (selectedField(column)) {
        names[column->GetFieldName()] = nullptr;
        added = true;
      }
  // One selected column of the primary key is enough to stop: with a key over A and B where B is
  // not selected, the result is A alone.
  if (added) return;

  for (CNRIndexInfo* index : m_Indexes) {
    if (!index || !index->GetUnique()) continue;
    for (CNRIndexFieldInfo* column : index->m_IndexFields) {
      CNRFieldInfo* field = selectedField(column);
      if (field && !field->GetNULLable()) {
        names[column->GetFieldName()] = nullptr;
        added = true;
      }
    }
    // Stops at the first index that gave a name, so columns of different indexes are not mixed.
    if (added) return;
  }

  // Reached when no unique index has a selected field that refuses nulls. There is no early return
  // here, so the selected columns of the unique indexes are gathered together.
  for (CNRIndexInfo* index : m_Indexes) {
    if (!index || !index->GetUnique()) continue;
    for (CNRIndexFieldInfo* column : index->m_IndexFields)
      if (selectedField(column)) names[column->GetFieldName()] = nullptr;
  }
}

// Picks an index in the same order of preference as GetKeyFieldNames, but returns the index
// itself. Null means that no primary or unique index has a selected field.
CNRIndexInfo* CNRTableInfo::GetRowKeyIndex() {
  // Which columns of an index have a selected field (that takes no nulls, when asked).
  auto hasColumn = [&](CNRIndexInfo* index, bool notNullable) {
    for (CNRIndexFieldInfo* column : index->m_IndexFields) {
      CNRFieldInfo* field = column ? FindFieldByName(column->GetFieldName()) : nullptr;
      if (field && field->GetSelected() && (!notNullable || !field->GetNULLable())) return true;
    }
    return false;
  };
  if (CNRIndexInfo* primary = GetPrimaryKeyIndex(); primary && hasColumn(primary, false)) return primary;
  // The null rule is the outer loop, so a later index with a field that takes no nulls beats an
  // earlier one whose fields are all nullable.
  for (bool notNullable : {true, false})
    for (CNRIndexInfo* index : m_Indexes)
      if (index && index->GetUnique() && hasColumn(index, notNullable)) return index;
  return nullptr;
}

void CNRTableInfo::RetrieveFieldIDs() {
  for (CNRIndexInfo* index : m_Indexes)
    if (index) index->RetrieveFieldIDs();
  for (CNRForeignKeyInfo* key : m_ForeignKeys)
    if (key) key->RetrieveFieldIDs();
}

// Returns the first non-zero code, with the table's own check ahead of its parts. Fields are
// checked even when unselected, while unselected indexes and foreign keys are passed over. Views
// call this with 0, so unselected fields do not fail them.
NRTypeErrors CNRTableInfo::GetCorrectAll(int allFieldsRequired) {
  if (NRTypeErrors own = GetCorrect()) return own;
  for (CNRFieldInfo* field : m_Fields) {
    if (!field) continue;
    if (NRTypeErrors code = field->GetCorrect()) return code;
    if (allFieldsRequired && !field->GetSelected()) return nrteRequiredMissing;
  }
  for (CNRIndexInfo* index : m_Indexes)
    if (index && index->GetSelected())
      if (NRTypeErrors code = index->GetCorrect()) return code;
  for (CNRForeignKeyInfo* key : m_ForeignKeys)
    if (key && key->GetSelected())
      if (NRTypeErrors code = key->GetCorrect()) return code;
  return nrteCorrect;
}

void CNRTableInfo::SetFilter(CNRFilterInfo* filter) {
  // Cloned before the current filter goes, so that a table may be given its own filter.
  std::unique_ptr<CNRFilterInfo> clone(filter ? filter->Clone() : nullptr);
  if (clone) {
    // Runs backwards because removing an item shifts those after it. The test before the decrement
    // suits the unsigned index: 3 items are visited as 2, 1, 0, and an empty list is not entered.
    for (std::size_t i = clone->m_Items.size(); i-- > 0;) {
      CNRFilterItemInfo* item = clone->m_Items[i];
      // The item's field ID is matched against source names, not against the IDs that GetFieldByID
      // uses.
      if (!item || !GetFieldBySrcName(item->GetFieldID())) clone->m_Items.RemoveAt(i);
    }
    // A filter left with neither items nor a query is dropped, so a null m_pFilter means no
    // filtering. One with a query stays even when its items are gone.
    if (clone->m_Items.empty() && clone->GetSQLQuery().empty()) clone.reset();
  }
  m_pFilter = std::move(clone);
}

std::int32_t CNRTableInfo::GetFinished() {
  // The table-finished checks read this flag on other tables, so it is locked on both reading and
  // writing. The lock covers this flag alone, and the options above are read without it.
  std::lock_guard<std::mutex> lock(m_csFinished);
  return m_nFinished;
}

void CNRTableInfo::SetFinished(std::int32_t finished) {
  std::lock_guard<std::mutex> lock(m_csFinished);
  m_nFinished = finished;
}

// Tells whether the tables that this one's foreign keys point to are done. Without a database
// there is nothing to wait for, so the answer is 1.
int CNRTableInfo::AreReferencedTablesFinished() {
  if (!m_pDatabase) return 1;
  for (CNRForeignKeyInfo* key : m_ForeignKeys) {
    if (!key) continue;
    CNRTableInfo* referenced = m_pDatabase->GetTableByID(key->GetRefTableID());
    // A key that points to its own table is left out, or the table would wait for itself. A
    // referenced table that is not in the database does not hold it up either.
    if (referenced && referenced != this && !referenced->GetFinished()) return 0;
  }
  return 1;
}

// The other direction: goes through the foreign keys of the other tables for those that point
// here. Keys count whether or not they are selected.
int CNRTableInfo::AreReferencingTablesFinished() {
  if (!m_pDatabase) return 1;
  const std::u16string id = GetID();
  for (CNRTableInfo* table : m_pDatabase->m_Tables) {
    if (!table || table == this) continue;
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys)
      if (key && key->GetRefTableID() == id && !table->GetFinished()) return 0;
  }
  return 1;
}

// Takes over stored options for a table that already has its parts. The other table must not be
// null. The options are assigned directly, because the setters would change related options and
// part selections along the way.
void CNRTableInfo::Configure(CNRTableInfo* other, DBTypes kind) {
  CopyCommonProperties(other);
  m_nCopyStructure = other->GetCopyStructure();
  // Read through the getters, so a stored table without indexes gives 0 here even if its flag was
  // on.
  m_nCopyIndexes = other->GetCopyIndexes();
  m_nCopyForeignKeys = other->GetCopyForeignKeys();
  m_nOverwriteTable = other->GetOverwriteTable();
  m_nTruncateTable = other->GetTruncateTable();
  m_nModifyFields = other->GetModifyFields();
  m_nModifyIndexes = other->GetModifyIndexes();
  m_nModifyForeignKeys = other->GetModifyForeignKeys();
  m_nCopyData = other->GetCopyData();
  m_nSyncInsert = other->GetSyncInsert();
  m_nSyncUpdate = other->GetSyncUpdate();
  m_nSyncDrop = other->GetSyncDrop();
  m_nChunkSize = other->GetChunkSize();

  // Parts the stored table lacks are selected as the database's AutoStructureUpdate says.
  const std::int32_t unmatched = m_pDatabase ? m_pDatabase->GetAutoStructureUpdate() : 0;
  auto configure = [&](const auto& parts, auto findStored) {
    for (auto* part : parts) {
      if (!part) continue;
      if (CNRObjectInfo* stored = findStored(part->GetSrcName())) part->CopyCommonProperties(stored);
      else part->SetSelected(unmatched);
    }
  };
  configure(m_Fields, [&](const std::u16string& n) -> CNRObjectInfo* { return other->GetFieldBySrcName(n); });
  configure(m_Indexes, [&](const std::u16string& n) -> CNRObjectInfo* { return other->GetIndexBySrcName(n); });
  configure(m_ForeignKeys,
            [&](const std::u16string& n) -> CNRObjectInfo* { return other->GetForeignKeyBySrcName(n); });

  CNRFilterInfo* storedFilter = other->GetFilter();
  // A stored filter for another database kind is not taken over; passing null then removes the
  // current one. SetFilter clones what it is given, so the other table keeps its own.
  SetFilter(storedFilter && storedFilter->GetDBType() == kind ? storedFilter : nullptr);
}

std::u16string CNRTableInfo::GetReservedText1() { return {}; }
std::u16string CNRTableInfo::GetReservedText2() { return {}; }
void CNRTableInfo::SetReservedFlag(int /*flag*/) {}

void CNRTableInfo::Serialize(CNRSerializer* s) {
  CNRObjectInfo::Serialize(s);

  // Opened without create, so the section must exist by now or the call throws, and other values
  // in it are kept.
  s->OpenSection(u"Options", 0);
  s->WriteInt(u"CopyStructure", m_nCopyStructure);
  s->WriteInt(u"CopyIndexes", m_nCopyIndexes);
  s->WriteInt(u"CopyForeignKeys", m_nCopyForeignKeys);
  s->WriteInt(u"CopyData", m_nCopyData);
  s->WriteInt(u"OverwriteTable", m_nOverwriteTable);
  s->WriteInt(u"TruncateTable", m_nTruncateTable);
  s->WriteInt(u"ModifyFields", m_nModifyFields);
  s->WriteInt(u"ModifyIndexes", m_nModifyIndexes);
  s->WriteInt(u"ModifyForeignKeys", m_nModifyForeignKeys);
  s->WriteInt(u"SyncInsert", m_nSyncInsert);
  s->WriteInt(u"SyncUpdate", m_nSyncUpdate);
  s->WriteInt(u"SyncDrop", m_nSyncDrop);
  s->WriteInt(u"ChunkSize", m_nChunkSize);
  s->CloseSection();

  auto write = [s](CNRObjectInfo* part) { part->Serialize(s); };
  nr_model::WriteChildren(s, u"Fields", u"Field%d", m_Fields, write);
  nr_model::WriteChildren(s, u"Indexes", u"Index%d", m_Indexes, write);
  nr_model::WriteChildren(s, u"ForeignKeys", u"ForeignKey%d", m_ForeignKeys, write);

  if (m_pFilter) {
    // Opened with create, so nothing of an earlier filter remains in the section.
    s->OpenSection(u"Filter", 1);
    // Stored by the table because UnSerialize needs the kind before it can create the filter
    // object.
    s->WriteInt(u"DBType", m_pFilter->GetDBType());
    m_pFilter->Serialize(s);
    s->CloseSection();
  } else if (s->SectionExists(u"Filter")) {
    // A filter stored earlier would otherwise come back at the next load.
    s->DeleteSection(u"Filter");
  }
}

void CNRTableInfo::UnSerialize(CNRSerializer* s, CNRClassFactory* factory) {
  CNRObjectInfo::UnSerialize(s, factory);
  // The reads below add to the lists, so the old parts must go first.
  ClearChildren();

  s->OpenSection(u"Options", 0);
  // Values missing from the stored data take defaults under which structure, data and the sync
  // steps are on, while overwriting, truncating and modifying stay off.
  m_nCopyStructure = s->ReadInt(u"CopyStructure", 1);
  m_nCopyIndexes = s->ReadInt(u"CopyIndexes", 1);
  m_nCopyForeignKeys = s->ReadInt(u"CopyForeignKeys", 1);
  m_nCopyData = s->ReadInt(u"CopyData", 1);
  m_nOverwriteTable = s->ReadInt(u"OverwriteTable", 0);
  m_nTruncateTable = s->ReadInt(u"TruncateTable", 0);
  m_nModifyFields = s->ReadInt(u"ModifyFields", 0);
  m_nModifyIndexes = s->ReadInt(u"ModifyIndexes", 0);
  m_nModifyForeignKeys = s->ReadInt(u"ModifyForeignKeys", 0);
  m_nSyncInsert = s->ReadInt(u"SyncInsert", 1);
  m_nSyncUpdate = s->ReadInt(u"SyncUpdate", 1);
  m_nSyncDrop = s->ReadInt(u"SyncDrop", 1);
  m_nChunkSize = s->ReadInt(u"ChunkSize", 200000);
  s->CloseSection();

  const DBTypes kind = GetDBType();
  nr_model::ReadChildren(s, factory, u"Fields", m_Fields, [&] { return factory->CreateFieldInfo(kind); });
  nr_model::ReadChildren(s, factory, u"Indexes", m_Indexes, [&] { return factory->CreateIndexInfo(kind); });
  // Stored data may lack this section, so it is tested first; the foreign key list then stays
  // empty.
  if (s->SectionExists(u"ForeignKeys"))
    nr_model::ReadChildren(s, factory, u"ForeignKeys", m_ForeignKeys,
                           [&] { return factory->CreateForeignKeyInfo(kind); });

  if (s->SectionExists(u"Filter")) {
    s->OpenSection(u"Filter", 0);
    // The kind is read first because the factory chooses the filter's class by it. If it creates
    // none, the table is left without a filter. SetFilter is not used here, so items whose field
    // is missing are kept.
    m_pFilter.reset(factory->CreateFilterInfo(static_cast<DBTypes>(s->ReadInt(u"DBType", 0))));
    if (m_pFilter) m_pFilter->UnSerialize(s, factory);
    s->CloseSection();
  }
}
