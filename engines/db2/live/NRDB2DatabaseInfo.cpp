/*
 * Builds the description of a DB2 table from the system catalog and keeps the database description
 * consistent. Create stores the connection and name that the catalog queries need, then reads the
 * columns, indexes and foreign keys, in that order. Each query result is walked row by row, and
 * each row becomes one object handed to the table's lists. The columns come first because their
 * names are used to split the packed column lists that the catalog gives for indexes and keys.
 */
#include "engines/db2/live/NRDB2DatabaseInfo.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2TableSet.h"
#include "engines/db2/live/NRDB2Values.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "engines/db2/model/NRDB2Names.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

using nrdb2::LinkCall;
using nrdb2::ValueText;

namespace {

// Empty text matches no character, so an empty flag reads as not set and an empty rule leaves the
// current action alone.
bool StartsWith(const std::u16string& text, char16_t c) { return !text.empty() && text[0] == c; }

// Blank-separated names of a catalog column list.
std::vector<std::u16string> SplitNames(const std::u16string& text) {
  // The left trim after each cut swallows runs of blanks, so "ID   NAME" gives two names and no
  // empty one between them. A name that itself holds a blank comes out in pieces, which
  // CreateForeignKeys notices by comparing the number of names.
  std::vector<std::u16string> names;
  std::u16string rest = nr::Trim(text);
  while (!rest.empty()) {
    const auto blank = rest.find(u' ');
    if (blank == std::u16string::npos) {
      names.push_back(rest);
      break;
    }
    names.push_back(rest.substr(0, blank));
    rest = nr::TrimLeft(rest.substr(blank));
  }
  return names;
}

// A catalog column list split by known column names, so that a name holding a separator ("A-B",
// "A B") stays whole. Index lists put "+" or "-" before each name; key lists put blanks between
// them. Gives nothing when the list is not made of known names.
using SignedName = std::pair<char16_t, std::u16string>;
// Depth-first search with backtracking: take a known name at this position, split the rest the
// same way, and try the next name if the rest fails. A failed call leaves the output as it found
// it, because each name added is taken off again.
bool SplitKnown(const std::u16string& text, std::size_t pos, const std::vector<std::u16string>& known, bool signs,
                std::vector<SignedName>& out) {
  char16_t sign = u' ';
  if (signs) {
    // Reaching the end is the success case, so an empty list succeeds with no names.
    if (pos == text.size()) return true;
    if (text[pos] != u'+' && text[pos] != u'-') return false;
    sign = text[pos++];
  } else {
    while (pos < text.size() && text[pos] == u' ') ++pos;
    if (pos == text.size()) return true;
  }
  for (const std::u16string& name : known) {  // longest first
    const std::size_t end = pos + name.size();
    // An empty name would match at any position without using up text, so it is skipped.
    if (name.empty() || text.compare(pos, name.size(), name) != 0) continue;
    // The match must stop at the end or at a separator. Otherwise a column ID would be found
    // inside "+IDX" and leave an X that belongs to nothing.
    const bool boundary = end == text.size() || (signs ? text[end] == u'+' || text[end] == u'-' : text[end] == u' ');
    if (!boundary) continue;
    out.emplace_back(sign, name);
    // The longest name is not always the right one. With columns "A-B", "B-C" and "A", the list
    // "+A-B-C" first takes "A-B" and is stuck at "-C". That name is dropped, "A" is taken instead,
    // and "-B-C" then fits as a descending "B-C".
    if (SplitKnown(text, end, known, signs, out)) return true;
    out.pop_back();
  }
  return false;
}

// The names are taken by value because they are sorted here, longest first, as SplitKnown expects.
// An empty result and no result differ: empty text gives an empty list, while nullopt tells the
// caller to fall back to plain splitting.
std::optional<std::vector<SignedName>> SplitByNames(const std::u16string& text, std::vector<std::u16string> known,
                                                     bool signs) {
  std::sort(known.begin(), known.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::vector<SignedName> out;
  if (!SplitKnown(signs ? text : nr::TrimRight(text), 0, known, signs, out)) return std::nullopt;
  return out;
}

// Drops the sign, which in a key list is just the blank placeholder.
std::vector<std::u16string> NamesOf(const std::vector<SignedName>& names) {
  std::vector<std::u16string> out;
  for (const auto& [sign, name] : names) out.push_back(name);
  return out;
}

// Catalog rules are single letters. A letter not handled here, such as A for no action, keeps the
// action the new key description started with.
ForeignActions RuleAction(const std::u16string& rule, ForeignActions current) {
  if (StartsWith(rule, u'C')) return faCascade;
  if (StartsWith(rule, u'N')) return faSetNull;
  if (StartsWith(rule, u'R')) return faRestrict;
  return current;
}

// Walks a catalog result, closing it also when reading a row fails.
template <typename PerRow>
void WalkRows(nrdb2::LinkRows& rows, PerRow&& perRow) {
  try {
    for (; !rows.IsEOF(); rows.MoveNext()) perRow(rows);
    rows.Close();
  } catch (...) {
    // A close that fails here is swallowed, so that the error which stopped the walk is the one
    // rethrown to the caller.
    try {
      if (rows.IsOpen()) rows.Close();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

CNRDB2DatabaseInfo::~CNRDB2DatabaseInfo() = default;

NRTypeErrors CNRDB2DatabaseInfo::GetCorrect() {
  return nrdb2::HasGarbage(this, GetName()) ? nrteGarbageInName : nrteCorrect;
}

void CNRDB2DatabaseInfo::RetrieveIDs() {
  // The loop below tests the referenced table ids, so it has to run after the base pass.
  CNRDatabaseInfo::RetrieveIDs();
  for (CNRTableInfo* table : m_Tables) {
    if (!table) continue;
    // Counts down so that a removal does not shift entries still to be visited. With three keys
    // the index takes 2, 1 and 0, and an empty list skips the loop without the unsigned counter
    // wrapping inside it.
    for (std::size_t i = table->m_ForeignKeys.size(); i-- > 0;) {
      CNRForeignKeyInfo* key = table->m_ForeignKeys[i];
      if (key && key->GetRefTableID().empty()) table->m_ForeignKeys.RemoveAt(i);
    }
  }
}

CNRDB2TableInfo::~CNRDB2TableInfo() = default;

// This shaped name is also what CatalogQuery filters by, so a change in the shaping changes which
// catalog rows are found.
std::u16string CNRDB2TableInfo::GetName() { return nrdb2::ShapeStoredName(*this); }

NRTypeErrors CNRDB2TableInfo::GetCorrect() {
  return nrdb2::HasGarbage(GetDatabase(), GetName()) ? nrteGarbageInName : nrteCorrect;
}

void CNRDB2TableInfo::Serialize(CNRSerializer* serializer) {
  CNRTableInfo::Serialize(serializer);
  // The section is empty, but it is part of the stored layout: UnSerialize opens the same section
  // at the same place, after the base data, so the two must change together.
  serializer->OpenSection(u"DB2", 1);
  serializer->CloseSection();
}

void CNRDB2TableInfo::UnSerialize(CNRSerializer* serializer, CNRClassFactory* factory) {
  CNRTableInfo::UnSerialize(serializer, factory);
  serializer->OpenSection(u"DB2", 0);
  serializer->CloseSection();
}

CNRDB2TableInfo* CNRDB2TableInfo::Create(CNRDB2TableSet& tables, const std::u16string& name, int onlyTables) {
  // The pointer is borrowed, so the connection must outlive the reads made through it.
  m_pConnection = static_cast<CNRDB2DatabaseConnection*>(tables.GetDatabaseConnection());
  SetName(name);
  SetSrcName(name);
  if (!onlyTables) {
    // If this came later, the list of known names would be empty and the index and key lists would
    // be cut at every separator, even inside names.
    CreateFields();
    CreateIndexes();
    CreateForeignKeys();
  }
  return this;
}

// A clone starts without a connection, because the copying constructor passes only the base data
// on. Reading the catalog from it throws here until Create has been called.
CNRDB2DatabaseConnection& CNRDB2TableInfo::Connection() {
  if (!m_pConnection) throw CNRDB2Exception(u"Connection is not established.", 0);
  return *m_pConnection;
}

// The format must hold two %s, the table name first and the schema second. Both go between
// apostrophes in the SQL, so their own apostrophes are doubled: O'HARE is sent as O''HARE.
std::u16string CNRDB2TableInfo::CatalogQuery(const char16_t* format) {
  CNRDB2DatabaseConnection& connection = Connection();
  return nr::Format(format, nrdb2::DoubleApostrophes(GetName()), nrdb2::DoubleApostrophes(connection.GetDatabaseSchema()));
}

void CNRDB2TableInfo::CreateFields() {
  const std::u16string sql = CatalogQuery(
      u"SELECT COLUMNS.COLNAME, COLUMNS.TYPENAME, COLUMNS.LENGTH, COLUMNS.SCALE, COLUMNS.\"DEFAULT\", "
      u"COLUMNS.\"NULLS\", COLUMNS.\"IDENTITY\"\t\tFROM SYSCAT.COLUMNS AS COLUMNS WHERE COLUMNS.TABNAME = '%s' AND "
      u"COLUMNS.TABSCHEMA = '%s' ORDER BY COLUMNS.COLNO ASC");
  auto rows = Connection().Execute(sql);
  // A table has at least one column, so no rows means that no such table exists in this schema.
  // The result is closed by hand because WalkRows has not taken it over yet.
  if (LinkCall([&] { return rows->IsEOF(); })) {
    LinkCall([&] { rows->Close(); });
    throw CNRDB2Exception(nr::Format(u"No table %s with such name.", GetName()), 0);
  }
  LinkCall([&] {
    WalkRows(*rows, [&](nrdb2::LinkRows& row) {
      // The field is owned here until it is added to the list, so an error while reading a value
      // frees the half-filled object.
      auto field = std::make_unique<CNRDB2FieldInfo>();
      const std::u16string name = ValueText(row.Value(u"COLNAME"));
      field->SetName(name);
      field->SetSrcName(name);
      field->SetSQLType(ValueText(row.Value(u"TYPENAME")));
      field->SetNULLable(StartsWith(ValueText(row.Value(u"NULLS")), u'Y') ? 1 : 0);
      auto length = static_cast<std::int32_t>(nrdb2::ValueInteger(row.Value(u"LENGTH")));
      // The catalog gives a DECFLOAT's storage bytes (8 or 16), not its digits (16 or 34).
      if (nr::EqualsNoCase(field->GetSQLType(), u"DECFLOAT")) length = length == 8 ? 16 : length == 16 ? 34 : length;
      field->SetSQLLength(length);
      field->SetSQLScale(static_cast<std::int32_t>(nrdb2::ValueInteger(row.Value(u"SCALE"))));
      // Taken after type, length and scale are set, so that the source type text reflects the
      // finished values.
      field->SetSrcTypeString(field->GetSQLTypeString());
      field->SetAutoIncrement(StartsWith(ValueText(row.Value(u"IDENTITY")), u'Y') ? 1 : 0);
      const nrdb2::LinkValue defaultValue = row.Value(u"DEFAULT");
      const std::u16string defaultText = ValueText(defaultValue);
      // One SQL string literal is read as its text; other defaults stay as they are. The keyword
      // NULL is how the catalog shows DEFAULT NULL: no default value ('NULL' in quotes is a text).
      if (!defaultText.empty() && !nr::EqualsNoCase(nr::Trim(defaultText), u"NULL"))
        field->SetDefault(nrdb2::UnquoteLiteral(defaultText), u"");
      field->SetTable(this);
      m_Fields.Add(std::move(field));
    });
  });
}

void CNRDB2TableInfo::CreateIndexes() {
  const std::u16string sql = CatalogQuery(
      u"SELECT\t\t\t \t\t\"SYSIBM\".SYSINDEXES.NAME,\t\t\t \t\t\"SYSIBM\".SYSINDEXES.COLNAMES,\t\t\t \t\t"
      u"\"SYSIBM\".SYSINDEXES.COLCOUNT,\t\t\t \t\t\"SYSIBM\".SYSINDEXES.INDEXTYPE,\t\t\t \t\t"
      u"\"SYSIBM\".SYSINDEXES.UNIQUERULE,\t\t\t \t\t\"SYSIBM\".SYSINDEXES.SYSTEM_REQUIRED\t\t\t \t\tFROM\t\t\t \t\t"
      u"\"SYSIBM\".SYSINDEXES\t\t\t \t\tWHERE\t\t\t \t\t\"SYSIBM\".SYSINDEXES.TBNAME = '%s' AND\t\t\t \t\t"
      u"\"SYSIBM\".SYSINDEXES.TBCREATOR = '%s' AND\t\t\t\t\t\"SYSIBM\".SYSINDEXES.INDEXTYPE = 'REG'");
  auto rows = Connection().Execute(sql);
  LinkCall([&] {
    WalkRows(*rows, [&](nrdb2::LinkRows& row) {
      auto index = std::make_unique<CNRDB2IndexInfo>();
      const std::u16string name = ValueText(row.Value(u"NAME"));
      index->SetName(name);
      index->SetSrcName(name);
      const std::u16string rule = ValueText(row.Value(u"UNIQUERULE"));
      // P marks the primary key and U a unique index, so a primary key index is not flagged unique
      // as well. Other letters leave both flags at 0.
      index->SetPrimaryKey(StartsWith(rule, u'P') ? 1 : 0);
      index->SetUnique(StartsWith(rule, u'U') ? 1 : 0);
      index->SetSystemRequired(nrdb2::ValueInteger(row.Value(u"SYSTEM_REQUIRED")) != 0 ? 1 : 0);
      const std::u16string columns = ValueText(row.Value(u"COLNAMES"));
      // The usual path: "+ID-NAME" gives ID and NAME, with a descending order set for NAME. A plus
      // leaves the order the new column description starts with.
      if (auto names = SplitByNames(columns, FieldNames(), true)) {
        for (const auto& [sign, name] : *names) {
          auto column = std::make_unique<CNRDB2IndexFieldInfo>();
          column->SetFieldName(name);
          if (sign == u'-') column->SetOrder(0);
          index->m_IndexFields.Add(std::move(column));
        }
        index->SetTable(this);
        m_Indexes.Add(std::move(index));
        // Leaves just this row's callback; the walk goes on with the next index.
        return;
      }
      // Fallback for a list that the known columns cannot explain: every plus or minus starts a
      // new name. In "+ID-NAME" the first start is 0 and the next is 3, so two characters are
      // taken for ID. The last name has no next sign and runs to the end, which also stops the
      // loop.
      for (std::size_t start = columns.find_first_of(u"+-"); start != std::u16string::npos;) {
        const auto next = columns.find_first_of(u"+-", start + 1);
        auto column = std::make_unique<CNRDB2IndexFieldInfo>();
        column->SetFieldName(columns.substr(start + 1, next == std::u16string::npos ? next : next - start - 1));
        if (columns[start] == u'-') column->SetOrder(0);
        index->m_IndexFields.Add(std::move(column));
        start = next;
      }
      index->SetTable(this);
      m_Indexes.Add(std::move(index));
    });
  });
}

// Source names are used because the catalog lists hold the names as the catalog stores them.
std::vector<std::u16string> CNRDB2TableInfo::FieldNames() {
  std::vector<std::u16string> names;
  for (CNRFieldInfo* field : m_Fields)
    if (field) names.push_back(field->GetSrcName());
  return names;
}

// The column names of another table of the schema, by the same catalog query as the fields.
std::vector<std::u16string> CNRDB2TableInfo::ColumnNamesOf(const std::u16string& table) {
  // A table without rows in the catalog gives an empty list here instead of an error. SplitByNames
  // then fails on any real key list, and the caller keeps the names split at blanks.
  std::vector<std::u16string> names;
  auto rows = Connection().Execute(nr::Format(
      u"SELECT COLUMNS.COLNAME, COLUMNS.TYPENAME, COLUMNS.LENGTH, COLUMNS.SCALE, COLUMNS.\"DEFAULT\", "
      u"COLUMNS.\"NULLS\", COLUMNS.\"IDENTITY\"\t\tFROM SYSCAT.COLUMNS AS COLUMNS WHERE COLUMNS.TABNAME = '%s' AND "
      u"COLUMNS.TABSCHEMA = '%s' ORDER BY COLUMNS.COLNO ASC",
      nrdb2::DoubleApostrophes(table), nrdb2::DoubleApostrophes(Connection().GetDatabaseSchema())));
  LinkCall([&] { WalkRows(*rows, [&](nrdb2::LinkRows& row) { names.push_back(ValueText(row.Value(u"COLNAME"))); }); });
  return names;
}

// One catalog row holds a whole constraint, with its columns packed into two lists, so each row is
// split and paired up again here.
void CNRDB2TableInfo::CreateForeignKeys() {
  const std::u16string sql = CatalogQuery(
      u"SELECT CONSTNAME, REFTABNAME, DELETERULE, UPDATERULE, FK_COLNAMES, PK_COLNAMES\t\tFROM "
      u"SYSCAT.\"REFERENCES\" AS \"REFERENCES\" WHERE TABNAME = '%s' AND TABSCHEMA = '%s'");
  auto rows = Connection().Execute(sql);
  LinkCall([&] {
    WalkRows(*rows, [&](nrdb2::LinkRows& row) {
      auto key = std::make_unique<CNRDB2ForeignKeyInfo>();
      const std::u16string name = ValueText(row.Value(u"CONSTNAME"));
      key->SetName(name);
      key->SetSrcName(name);
      key->SetRefTableName(ValueText(row.Value(u"REFTABNAME")));
      key->SetActionUpdate(RuleAction(ValueText(row.Value(u"UPDATERULE")), key->GetActionUpdate()));
      key->SetActionDelete(RuleAction(ValueText(row.Value(u"DELETERULE")), key->GetActionDelete()));
      const std::u16string fkText = ValueText(row.Value(u"FK_COLNAMES")), pkText = ValueText(row.Value(u"PK_COLNAMES"));
      auto fk = SplitByNames(fkText, FieldNames(), false);
      const auto columns = fk ? NamesOf(*fk) : SplitNames(fkText);
      // Splitting at blanks is tried first because it costs no query. If one own column refers to
      // a column called "ORDER NO", this gives two names against one, and the mismatch starts the
      // lookup below.
      auto refColumns = SplitNames(pkText);
      // Names with blanks split apart: the referenced table's own names tell them.
      if (refColumns.size() != columns.size()) {
        // A table that refers to itself uses the columns already read. For another table a second
        // catalog query runs while this result is still open.
        const std::u16string refTable = key->GetRefTableName();
        if (auto pk = SplitByNames(pkText, refTable == GetSrcName() ? FieldNames() : ColumnNamesOf(refTable), false))
          refColumns = NamesOf(*pk);
      }
      // Columns are paired by position, so the order of both lists matters. Stopping at the
      // shorter list keeps both indexes in range.
      for (std::size_t i = 0; i < columns.size() && i < refColumns.size(); ++i) {
        auto pair = std::make_unique<CNRDB2ForeignKeyFieldInfo>();
        pair->SetFieldName(columns[i]);
        pair->SetRefFieldName(refColumns[i]);
        key->m_ForeignKeyFields.Add(std::move(pair));
      }
      key->SetTable(this);
      m_ForeignKeys.Add(std::move(key));
    });
  });
}
