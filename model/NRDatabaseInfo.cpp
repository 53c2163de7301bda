/*
 * Keeps a database description consistent as a whole: it copies the tree of tables and views,
 * passes selection and overwrite settings down to the tables, orders views by use, and stores and
 * reads everything through a serializer. A stored description is first read by UnSerialize into
 * one object and then applied by Configure to another that was freshly converted. m_nUpdateGuard
 * is shared by the setters that loop over the tables and by UpdateSelection, which does nothing
 * while it is set. Engine classes derive from this one and supply the database kind, on which
 * reading and the search for used views depend.
 */
#include "model/NRDatabaseInfo.h"

#include "model/NRChildSections.h"
#include "platform/text/Text.h"

using nr_model::FindChild;

namespace {

// Every nested statement of a copied view, however deep, must reach the copy: the original
// database may be gone by the time the copy's sub-queries look up their sources.
void LinkToDatabase(CNRQueryInfo* query, CNRDatabaseInfo* database) {
  query->SetDatabase(database);
  for (CNRQueryInfo* subQuery : query->m_SubQueries)
    if (subQuery) LinkToDatabase(subQuery, database);
}

}  // namespace

CNRDatabaseInfo::CNRDatabaseInfo() = default;

// The operation mode and the update guard are not copied either, so both start at 0 in the copy.
CNRDatabaseInfo::CNRDatabaseInfo(const CNRDatabaseInfo& other, int onlySelected)
    : CNRObjectInfo(other),
      m_nOverwriteDatabase(other.m_nOverwriteDatabase),
      m_nOverwriteTables(other.m_nOverwriteTables),
      m_nAutoStructureUpdate(other.m_nAutoStructureUpdate),
      m_nHandleSelectedObjects(other.m_nHandleSelectedObjects),
      m_nCreateLogsEnabled(other.m_nCreateLogsEnabled),
      m_nCreateDiff(other.m_nCreateDiff),
      m_nCreateUndiff(other.m_nCreateUndiff),
      m_nBulkInsert(other.m_nBulkInsert),
      m_nQuant(other.m_nQuant),
      m_nReservedOptionA(other.m_nReservedOptionA),
      m_nChunkTable(other.m_nChunkTable),
      m_nCloseExistingConnections(other.m_nCloseExistingConnections),
      m_nCaseState(other.m_nCaseState),
      m_strGarbageSymbols(other.m_strGarbageSymbols),
      m_strGarbageReplace(other.m_strGarbageReplace),
      m_strDiffDirectory(other.m_strDiffDirectory),
      m_strVersion(other.m_strVersion),
      m_nMaxThreads(other.m_nMaxThreads),
      m_nMaxQuant(other.m_nMaxQuant),
      m_nMaxBulk(other.m_nMaxBulk),
      m_nThreadsCount(other.m_nThreadsCount),
      m_nChunkSizeMax(other.m_nChunkSizeMax),
      m_nWithTriggers(other.m_nWithTriggers),
      m_nWithBidirectional(other.m_nWithBidirectional),
      m_nUseHistoryCopyData(other.m_nUseHistoryCopyData),
      m_nUseTriggersOnlyMaster(other.m_nUseTriggersOnlyMaster),
      m_nBidirectionalSync(other.m_nBidirectionalSync),
      m_nCleanHistoryAfterUse(other.m_nCleanHistoryAfterUse),
      m_nReservedOptionB(other.m_nReservedOptionB) {
  // The schema name is deliberately left empty: copies take the destination's anew.
  for (CNRTableInfo* table : other.m_Tables) {
    if (!table || (onlySelected && !table->GetSelected())) continue;
    // Clone returns the base type, so the cast relies on a table's Clone making a table. The
    // unique_ptr owns the copy until the list takes it over.
    std::unique_ptr<CNRTableInfo> copy(static_cast<CNRTableInfo*>(table->Clone(onlySelected)));
    if (!copy) continue;
    copy->SetDatabase(this);
    m_Tables.Add(std::move(copy));
  }
  for (CNRQueryInfo* query : other.m_Queries) {
    if (!query || (onlySelected && !query->GetSelected())) continue;
    std::unique_ptr<CNRQueryInfo> copy(static_cast<CNRQueryInfo*>(query->Clone(onlySelected)));
    if (!copy) continue;
    LinkToDatabase(copy.get(), this);
    m_Queries.Add(std::move(copy));
  }
  // The function map is copied whole, even when onlySelected has left out some of the views.
  m_mapFunctions = other.m_mapFunctions;
}

CNRDatabaseInfo::~CNRDatabaseInfo() = default;

void CNRDatabaseInfo::SetSelected(std::int32_t selected) {
  // An unchanged value returns before the loop, so the tables keep their own flags.
  if (selected == GetSelected()) return;
  // Any UpdateSelection call that arrives while the loop runs returns at once, so the flag is
  // never worked out from a half-changed list. It is set once, after the last table. Views are not
  // touched.
  m_nUpdateGuard = 1;
  for (CNRTableInfo* table : m_Tables)
    if (table) table->SetSelected(selected);
  m_nSelected = selected;
  m_nUpdateGuard = 0;
}

void CNRDatabaseInfo::UpdateSelection() {
  if (m_nUpdateGuard) return;
  // Starting from 0 makes a database without tables unselected; the first selected table settles
  // the answer.
  m_nSelected = 0;
  for (CNRTableInfo* table : m_Tables)
    if (table && table->GetSelected()) {
      m_nSelected = 1;
      break;
    }
}

void CNRDatabaseInfo::SetOverwriteDatabase(std::int32_t value) {
  // Only the step from zero to nonzero reaches the tables. Setting 1 again leaves alone a table
  // whose own flag was cleared in the meantime.
  if (value && !m_nOverwriteDatabase) {
    m_nUpdateGuard = 1;
    for (CNRTableInfo* table : m_Tables)
      if (table) table->SetOverwriteTable(value);
    m_nUpdateGuard = 0;
  }
  m_nOverwriteDatabase = value;
}

bool CNRDatabaseInfo::operator==(CNRObjectInfo& /*other*/) { return true; }
// The qualified name bypasses virtual dispatch, so a derived class that overrides == alone still
// gets this answer from !=.
bool CNRDatabaseInfo::operator!=(CNRObjectInfo& other) { return !CNRDatabaseInfo::operator==(other); }
// The base claims none of these three abilities; an engine that has one must say so by overriding.
bool CNRDatabaseInfo::GetIsEngineThreadSafe() { return false; }
int CNRDatabaseInfo::GetHaveBidirectional() { return 0; }
int CNRDatabaseInfo::GetHaveTriggers() { return 0; }

void CNRDatabaseInfo::RetrieveIDs() {
  for (CNRTableInfo* table : m_Tables)
    if (table) table->RetrieveFieldIDs();
}

CNRTableInfo* CNRDatabaseInfo::GetTableByID(std::u16string id) {
  // The lookups from here to GetQueryBySrcName leave FindChild's exact argument at false, so
  // "Orders" also finds "ORDERS". The first match in list order wins, null means no match, and the
  // object returned still belongs to the list.
  return FindChild(m_Tables, id, [](CNRTableInfo* t) { return t->GetID(); });
}
CNRTableInfo* CNRDatabaseInfo::GetTableByName(std::u16string name) {
  return FindChild(m_Tables, name, [](CNRTableInfo* t) { return t->GetName(); });
}
CNRTableInfo* CNRDatabaseInfo::GetTableBySrcName(std::u16string srcName) {
  return FindChild(m_Tables, srcName, [](CNRTableInfo* t) { return t->GetSrcName(); });
}
CNRQueryInfo* CNRDatabaseInfo::GetQueryByID(std::u16string id) {
  return FindChild(m_Queries, id, [](CNRQueryInfo* q) { return q->GetID(); });
}
CNRQueryInfo* CNRDatabaseInfo::GetQueryBySrcName(std::u16string srcName) {
  return FindChild(m_Queries, srcName, [](CNRQueryInfo* q) { return q->GetSrcName(); });
}

void CNRDatabaseInfo::SetTablesFinished(std::int32_t finished) {
  for (CNRTableInfo* table : m_Tables)
    if (table) table->SetFinished(finished);
}

int CNRDatabaseInfo::QueryUsesQuery(CNRQueryInfo* a, CNRQueryInfo* b) {
  // Null arguments are accepted, so the recursion and SortQueries can pass list entries unchecked.
  // A view with no sources of its own ends the search here, before its sub-queries are looked at.
  if (!a || !b || a->m_mapSources.empty()) return 0;
  const std::u16string id = b->GetID();
  // The map's values are compared, not its keys: a source counts as b when its ID equals b's ID,
  // without regard to case.
  for (const auto& [name, sourceID] : a->m_mapSources)
    if (nr::EqualsNoCase(sourceID, id)) return 1;
  // For Oracle only the direct sources count; sub-queries are not searched.
  if (GetDBType() == dbOracle) return 0;
  for (CNRQueryInfo* subQuery : a->m_SubQueries)
    if (QueryUsesQuery(subQuery, b)) return 1;
  return 0;
}

// Example: V1 uses V2 and V2 uses V3, in the order V1, V2, V3. At position 0, V1 is exchanged with
// V2 and then V2 with V3, which gives V3, V1, V2. At position 1, V1 is exchanged with V2, and the
// result is V3, V2, V1.
void CNRDatabaseInfo::SortQueries() {
  // Without a cycle of use every exchange at a position brings a new view there, so at
  // most size() exchanges happen per position; views that use each other (names that
  // clash without regard to case can make them) would otherwise be exchanged forever.
  for (std::size_t i = 0; i < m_Queries.size(); ++i) {
    std::size_t exchanges = 0;
    for (std::size_t j = i + 1; j < m_Queries.size(); ++j)
      if (QueryUsesQuery(m_Queries[i], m_Queries[j])) {
        // This leaves only the inner loop, and sorting goes on with the next position. With 3
        // views, the fourth hit at one position stops before exchanging.
        if (++exchanges > m_Queries.size()) break;
        m_Queries.Swap(i, j);
        // The view now at i has not been checked against those already passed, so the scan starts
        // over at i + 1.
        j = i;
      }
  }
}

// The order of the arguments matters: (1, 12) gives 1, but (12, 1) gives 0 because 12 is not in
// the first list. The first list admits and the second excludes, so a kind found in neither is
// refused as first and accepted as second.
int CNRDatabaseInfo::CheckKindPair(DBTypes first, DBTypes second) {
  auto in = [](DBTypes kind, std::initializer_list<int> kinds) {
    for (int k : kinds)
      if (k == kind) return true;
    return false;
  };
  return in(first, {1, 5, 8, 13, 14, 16, 20, 21}) && !in(second, {2, 3, 4, 6, 7, 9, 10, 11, 13, 15, 17, 19, 22})
             ? 1
             : 0;
}

// The options are taken over first because the table loop below reads m_nAutoStructureUpdate and
// m_nOverwriteTables in their stored state. The schema name, diff directory and operation mode
// keep this object's values. The argument other must not be null.
void CNRDatabaseInfo::Configure(CNRDatabaseInfo* other, DBTypes kind) {
  // Assigned directly, not through SetOverwriteDatabase, so a nonzero value does not spread to the
  // tables' own overwrite flags.
  m_nOverwriteDatabase = other->m_nOverwriteDatabase;
  m_nCloseExistingConnections = other->m_nCloseExistingConnections;
  m_nOverwriteTables = other->m_nOverwriteTables;
  m_nAutoStructureUpdate = other->m_nAutoStructureUpdate;
  m_nCreateLogsEnabled = other->m_nCreateLogsEnabled;
  m_nCreateDiff = other->m_nCreateDiff;
  m_nCreateUndiff = other->m_nCreateUndiff;
  m_nBulkInsert = other->m_nBulkInsert;
  m_strGarbageSymbols = other->m_strGarbageSymbols;
  m_strGarbageReplace = other->m_strGarbageReplace;
  m_strVersion = other->m_strVersion;
  m_nQuant = other->m_nQuant;
  m_nCaseState = other->m_nCaseState;
  m_nMaxThreads = other->m_nMaxThreads;
  m_nMaxQuant = other->m_nMaxQuant;
  m_nMaxBulk = other->m_nMaxBulk;
  m_nUseHistoryCopyData = other->m_nUseHistoryCopyData;
  m_nUseTriggersOnlyMaster = other->m_nUseTriggersOnlyMaster;
  m_nCleanHistoryAfterUse = other->m_nCleanHistoryAfterUse;
  m_nBidirectionalSync = other->m_nBidirectionalSync;
  m_nWithTriggers = other->m_nWithTriggers;
  m_nWithBidirectional = other->m_nWithBidirectional;
  m_nReservedOptionB = other->m_nReservedOptionB;
  m_nHandleSelectedObjects = other->m_nHandleSelectedObjects;
  m_nReservedOptionA = other->m_nReservedOptionA;
  m_nThreadsCount = other->m_nThreadsCount;
  m_nChunkTable = other->m_nChunkTable;
  m_nChunkSizeMax = other->m_nChunkSizeMax;

  for (CNRQueryInfo* query : m_Queries) {
    if (!query) continue;
    // A view without a stored counterpart is always deselected, whereas the selection of such a
    // table follows AutoStructureUpdate.
    if (CNRQueryInfo* stored = other->GetQueryBySrcName(query->GetName())) query->Configure(stored);
    else query->SetSelected(0);
  }

  if (!m_Tables.empty()) {
    // Tables the stored description lacks copy data and structure when some stored table does.
    std::int32_t anyData = 0, anyStructure = 0;
    for (CNRTableInfo* stored : other->m_Tables) {
      // Unselected stored tables have no say in what new tables copy.
      if (!stored || !stored->GetSelected()) continue;
      if (stored->GetCopyData()) anyData = 1;
      if (stored->GetCopyStructure()) anyStructure = 1;
    }
    for (CNRTableInfo* table : m_Tables) {
      if (!table) continue;
      if (CNRTableInfo* stored = other->GetTableBySrcName(table->GetSrcName())) {
        table->Configure(stored, kind);
        continue;
      }
      // Example: the only selected stored table copies data but not structure. With
      // AutoStructureUpdate at 1, a new table is selected with data 1 and structure 0. With it at
      // 0, the table is deselected and its copy flags stay as they are.
      table->SetSelected(m_nAutoStructureUpdate);
      if (m_nAutoStructureUpdate) {
        table->SetCopyData(anyData);
        table->SetCopyStructure(anyStructure);
      }
      // Only tables unknown to the stored description get here, and their overwrite flag is only
      // ever raised, never cleared.
      if (m_nOverwriteTables && m_nAutoStructureUpdate && !table->GetOverwriteTable()) table->SetOverwriteTable(1);
    }
  }

  // The maps are merged: a stored number replaces the one under the same name, and names found
  // only here remain.
  for (const auto& [name, number] : other->m_mapFunctions) m_mapFunctions[name] = number;
}

void CNRDatabaseInfo::Serialize(CNRSerializer* s) {
  CNRObjectInfo::Serialize(s);

  // The diff directory and the two reserved options are not written in any section, so UnSerialize
  // leaves them as they were.
  s->OpenSection(u"Options", 0);
  s->WriteInt(u"OverwriteDatabase", m_nOverwriteDatabase);
  s->WriteInt(u"CloseExistingConnections", m_nCloseExistingConnections);
  s->WriteInt(u"OverwriteTables", m_nOverwriteTables);
  s->WriteInt(u"AutoStructureUpdate", m_nAutoStructureUpdate);
  s->WriteInt(u"CreateLogsEnabled", m_nCreateLogsEnabled);
  s->WriteInt(u"CreateDiff", m_nCreateDiff);
  s->WriteInt(u"CreateUndiff", m_nCreateUndiff);
  s->WriteInt(u"BulkInsert", m_nBulkInsert);
  s->WriteInt(u"Quant", m_nQuant);
  s->WriteInt(u"CaseState", static_cast<std::int32_t>(m_nCaseState));
  s->WriteInt(u"MaxThreads", static_cast<std::int32_t>(m_nMaxThreads));
  s->WriteInt(u"MaxQuant", m_nMaxQuant);
  s->WriteInt(u"MaxBulk", m_nMaxBulk);
  s->WriteInt(u"UseHistoryCopyData", m_nUseHistoryCopyData);
  s->WriteInt(u"UseTriggersOnlyMaster", m_nUseTriggersOnlyMaster);
  s->WriteInt(u"BidirectionalSync", m_nBidirectionalSync);
  s->WriteInt(u"CleanHistoryAfterUse", m_nCleanHistoryAfterUse);
  s->WriteInt(u"WithTriggers", m_nWithTriggers);
  s->WriteInt(u"WithBidirectional", m_nWithBidirectional);
  s->WriteInt(u"HandleSelectedObjects", m_nHandleSelectedObjects);
  s->WriteInt(u"ThreadsCount", m_nThreadsCount);
  s->WriteInt(u"ChunkTable", m_nChunkTable);
  s->WriteInt(u"ChunkSizeMax", m_nChunkSizeMax);
  s->CloseSection();

  s->OpenSection(u"Common", 0);
  s->WriteString(u"GarbageSymbols", m_strGarbageSymbols, 0);
  s->WriteString(u"GarbageReplace", m_strGarbageReplace, 0);
  s->WriteString(u"Version", m_strVersion, 0);
  s->WriteString(u"SchemaName", m_strSchemaName, 0);
  s->CloseSection();

  // Children are numbered without gaps, Query1, Query2 and so on, because null entries do not use
  // up a number.
  nr_model::WriteChildren(s, u"Queries", u"Query%d", m_Queries, [s](CNRQueryInfo* q) { q->Serialize(s, 0); });
  nr_model::WriteChildren(s, u"Tables", u"Table%d", m_Tables, [s](CNRTableInfo* t) { t->Serialize(s); });
}

void CNRDatabaseInfo::UnSerialize(CNRSerializer* s, CNRClassFactory* factory) {
  CNRObjectInfo::UnSerialize(s, factory);

  // Stored sessions rely on these read defaults, which differ from a new description's.
  s->OpenSection(u"Options", 0);
  // For example, a session without this entry reads as 1 where a new description has 0, and one
  // without MaxBulk reads as 1 instead of 100. Changing a default here changes how such sessions
  // run.
  m_nOverwriteDatabase = s->ReadInt(u"OverwriteDatabase", 1);
  m_nCloseExistingConnections = s->ReadInt(u"CloseExistingConnections", 0);
  m_nOverwriteTables = s->ReadInt(u"OverwriteTables", 0);
  m_nAutoStructureUpdate = s->ReadInt(u"AutoStructureUpdate", 1);
  m_nCreateLogsEnabled = s->ReadInt(u"CreateLogsEnabled", 0);
  m_nCreateDiff = s->ReadInt(u"CreateDiff", 0);
  m_nCreateUndiff = s->ReadInt(u"CreateUndiff", 0);
  m_nBulkInsert = s->ReadInt(u"BulkInsert", 0);
  m_nQuant = s->ReadInt(u"Quant", 0);
  // The mask keeps the low 16 bits, and the cast restores the sign: a stored -1 becomes 0xFFFF and
  // then -1 again.
  m_nCaseState = static_cast<std::int16_t>(s->ReadInt(u"CaseState", 0) & 0xFFFF);
  // Only the low byte survives, so a stored 300 is read as 44.
  m_nMaxThreads = static_cast<std::uint8_t>(s->ReadInt(u"MaxThreads", 1) & 0xFF);
  m_nMaxQuant = s->ReadInt(u"MaxQuant", 1);
  m_nMaxBulk = s->ReadInt(u"MaxBulk", 1);
  m_nUseHistoryCopyData = s->ReadInt(u"UseHistoryCopyData", 0);
  m_nUseTriggersOnlyMaster = s->ReadInt(u"UseTriggersOnlyMaster", 0);
  m_nBidirectionalSync = s->ReadInt(u"BidirectionalSync", 0);
  m_nCleanHistoryAfterUse = s->ReadInt(u"CleanHistoryAfterUse", 0);
  m_nWithTriggers = s->ReadInt(u"WithTriggers", 0);
  m_nWithBidirectional = s->ReadInt(u"WithBidirectional", 0);
  m_nHandleSelectedObjects = s->ReadInt(u"HandleSelectedObjects", 0);
  m_nThreadsCount = s->ReadInt(u"ThreadsCount", 1);
  m_nChunkTable = s->ReadInt(u"ChunkTable", 1);
  m_nChunkSizeMax = s->ReadInt(u"ChunkSizeMax", 200000);
  s->CloseSection();

  s->OpenSection(u"Common", 0);
  m_strGarbageSymbols = s->ReadString(u"GarbageSymbols", u"", 0);
  m_strGarbageReplace = s->ReadString(u"GarbageReplace", u"", 0);
  m_strVersion = s->ReadString(u"Version", u"", 0);
  m_strSchemaName = s->ReadString(u"SchemaName", u"", 0);
  s->CloseSection();

  // The kind comes from this object's own class, not from the stored data, and decides which
  // engine's views and tables the factory creates.
  const DBTypes kind = GetDBType();
  // ReadChildren appends, so without emptying the lists a second read would double the children.
  m_Queries.RemoveAll();
  // The views' section may be absent, which leaves the list empty. The tables' section is opened
  // without such a check.
  if (s->SectionExists(u"Queries"))
    nr_model::ReadChildren(s, factory, u"Queries", m_Queries, [&] { return factory->CreateQueryInfo(kind); });
  m_Tables.RemoveAll();
  nr_model::ReadChildren(s, factory, u"Tables", m_Tables, [&] { return factory->CreateTableInfo(kind); });
}
