#include "engines/mssql/live/NRMSSQLCatalog.h"

#include <memory>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "standins/mssql/api/MsServer.h"

namespace nr::mssql {

namespace {
MsValue Text(const std::u16string& s) { return MsValue::Text(s); }

// Compares exactly, so the text must be in upper case. Anything else, empty text included, counts
// as no action.
ForeignActions ActionOf(const std::u16string& text) {
  if (text == u"CASCADE") return faCascade;
  if (text == u"SET NULL") return faSetNull;
  if (text == u"SET DEFAULT") return faSetDefault;
  if (text == u"RESTRICT") return faRestrict;
  return faNoAction;
}

// Puts an underscore before every name, so A and B give _A_B, ready to follow a prefix such as
// UQ_Orders.
std::u16string JoinNames(const std::vector<std::u16string>& names) {
  std::u16string out;
  for (const auto& n : names) out += u"_" + n;
  return out;
}

// Shared by primary keys, unique constraints and CREATE INDEX indexes. The table's fields must
// already be loaded, and the finished index is handed to the table's list.
void AddIndex(CNRMSSQLDatabaseConnection& c, CNRMSSQLTableInfo* table, const std::u16string& name, bool primary,
              bool unique, bool clustered, const std::vector<std::u16string>& columns, const std::vector<bool>& desc) {
  CNRMSSQLIndexInfo* index = c.NewIndexInfo();
  index->SetName(name);
  index->SetSrcName(name);
  index->SetPrimaryKey(primary);
  // A primary key is marked unique whatever the caller passes.
  index->SetUnique(unique || primary);
  index->SetClustered(clustered);
  index->SetTable(table);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    CNRMSSQLIndexFieldInfo* column = c.NewIndexFieldInfo();
    column->SetFieldName(columns[k]);
    // When the column is found, the field's own spelling and id replace the name from the
    // definition; otherwise that name stays and no id is set.
    if (auto* field = table->GetFieldByName(columns[k])) {
      column->SetFieldName(field->GetName());
      column->SetFieldID(field->GetID());
      if (auto* tableField = dynamic_cast<CNRFieldInfo*>(field)) column->SetNULLable(tableField->GetNULLable());
    }
    // 1 is ascending and 0 descending. Columns past the end of desc count as ascending: A and B
    // with desc {true} give 0 and 1.
    column->SetOrder(k < desc.size() && desc[k] ? 0 : 1);
    index->m_IndexFields.Add(column);
  }
  table->m_Indexes.Add(index);
}
}  // namespace

std::optional<std::u16string> DefaultValueOf(std::u16string text) {
  // The loop after this peels one pair of parentheses a pass: ((0)) becomes (0), then 0.
  text = nr::Trim(text);
  while (text.size() >= 2 && text.front() == u'(' && text.back() == u')') text = nr::Trim(text.substr(1, text.size() - 2));
  auto tokens = Significant(Tokenize(text));
  // Only the bare keyword gives no value. The literal 'NULL' is a String token and falls to the
  // next test, which returns its text.
  if (tokens.size() == 1 && tokens[0].kind == MsToken::Kind::Word && tokens[0].Is(u"NULL")) return std::nullopt;
  if (tokens.size() == 1 && tokens[0].kind == MsToken::Kind::String) return tokens[0].text;
  // N'a' arrives as two tokens, the prefix N and the string.
  if (tokens.size() == 2 && tokens[0].Is(u"N") && tokens[1].kind == MsToken::Kind::String) return tokens[1].text;
  return text;
}

CNRMSSQLTableInfo* ReadTableInfo(CNRMSSQLDatabaseConnection& c, const std::u16string& schemaName,
                                 const std::u16string& tableName) {
  MsConnection& s = c.Session();
  MsTableDef def = s.ReadTableDef(schemaName, tableName);
  // Held by a unique_ptr so that a query throwing further down frees the half-built table;
  // release() at the end passes it to the caller.
  std::unique_ptr<CNRMSSQLTableInfo> table(c.NewTableInfo());
  table->SetName(def.name);
  table->SetSrcName(def.name);
  table->SetTableSchema(def.schema);
  const std::u16string qs = QuoteName(def.schema);
  auto cols = s.Sql(u"SELECT name, type, \"notnull\", dflt_value FROM pragma_table_xinfo(?, ?) WHERE hidden = 0 ORDER BY cid",
                    {Text(def.name), Text(def.schema)});
  for (const auto& row : cols.rows) {
    // A declared type that cannot be parsed is described as sql_variant, so the column is still
    // listed.
    auto type = ParseMsType(row[1].text).value_or(MsType{u"sql_variant"});
    if (type.name == u"money" || type.name == u"smallmoney") {  // the server reports their fixed precision
      type.length = nr::mssql::ExactPrecision(type);
      type.scale = nr::mssql::ExactScale(type);
    }
    CNRMSSQLFieldInfo* f = c.NewFieldInfo();
    f->SetName(row[0].text);
    f->SetSrcName(row[0].text);
    f->SetSQLType(type.name);
    // money and smallmoney report their fixed precision and scale, as the server's catalog does.
    const bool money = IsExactNumber(type) && !TakesPrecision(type.name);
    // Exact numbers whose declaration takes no precision get their fixed figures; other types keep
    // the declared length and scale.
    f->SetSQLLength(money ? ExactPrecision(type) : type.length);
    f->SetSQLScale(money ? ExactScale(type) : type.scale);
    f->SetSrcTypeString(type.Declared());
    // An identity column is reported as not nullable even if the store's notnull flag is 0.
    f->SetNULLable(type.identity ? 0 : row[2].integer == 0);
    f->SetAutoIncrement(type.identity);
    f->SetAutoIncrementStartValue(type.seed);
    f->SetAutoIncrementStepValue(type.step);
    // A null here means the column has no DEFAULT clause at all, which differs from DEFAULT NULL.
    if (!row[3].IsNull()) {
      // DEFAULT NULL keeps its text, (NULL), for the server's own DDL, but gives no value: on
      // another server it is no default, never the text or number "NULL".
      const std::u16string text = u"(" + row[3].text + u")";
      if (const auto value = DefaultValueOf(row[3].text)) f->SetDefault(*value, text);
      else f->SetDefault(static_cast<CNRVariant*>(nullptr), text);
    }
    f->SetTable(table.get());
    table->m_Fields.Add(f);
  }
  // Keys and foreign keys as the table's definition names them.
  for (const auto& k : def.Constraints()) {
    switch (k.kind) {
      case MsTableItem::Kind::PrimaryKey:
        // An unnamed key on Orders becomes PK_Orders. A primary key is clustered unless declared
        // otherwise.
        AddIndex(c, table.get(), k.name.empty() ? u"PK_" + def.name : k.name, true, true, !k.nonclustered, k.columns,
                 k.descending);
        break;
      case MsTableItem::Kind::Unique:
        // Unnamed, on columns A and B of Orders, it becomes UQ_Orders_A_B. Unlike a primary key it
        // is clustered only when declared so.
        AddIndex(c, table.get(), k.name.empty() ? u"UQ_" + def.name + JoinNames(k.columns) : k.name, false, true,
                 k.clustered, k.columns, k.descending);
        break;
      case MsTableItem::Kind::ForeignKey: {
        CNRMSSQLForeignKeyInfo* key = c.NewForeignKeyInfo();
        // An unnamed key from Orders to Customers over CustomerID becomes
        // FK_Orders_Customers_CustomerID.
        std::u16string name = k.name.empty() ? u"FK_" + def.name + u"_" + k.refTable + JoinNames(k.columns) : k.name;
        key->SetName(name);
        key->SetSrcName(name);
        key->SetRefTableName(k.refTable);
        key->SetActionDelete(ActionOf(k.onDelete));
        key->SetActionUpdate(ActionOf(k.onUpdate));
        key->SetTable(table.get());
        for (std::size_t i = 0; i < k.columns.size(); ++i) {
          auto* pair = new CNRMSSQLForeignKeyFieldInfo();
          pair->SetFieldName(k.columns[i]);
          // A column without a listed partner refers to the column of the same name, as when
          // REFERENCES names only the table.
          pair->SetRefFieldName(i < k.refColumns.size() ? k.refColumns[i] : k.columns[i]);
          if (auto* field = table->GetFieldByName(k.columns[i])) pair->SetFieldID(field->GetID());
          key->m_ForeignKeyFields.Add(pair);
        }
        table->m_ForeignKeys.Add(key);
        break;
      }
      default: break;
    }
  }
  // Indexes made with CREATE INDEX.
  auto indexes = s.Sql(u"SELECT l.name, l.\"unique\", m.sql FROM " + qs + u".pragma_index_list(?) l JOIN " + qs +
                           u".sqlite_master m ON m.name = l.name AND m.type = 'index' WHERE l.origin = 'c' ORDER BY m.rowid",
                       {Text(def.name)});
  // Origin 'c' keeps only indexes made by CREATE INDEX. Those SQLite builds for primary key and
  // unique constraints were added above from the definition and would otherwise appear twice.
  for (const auto& row : indexes.rows) {
    // key = 1 drops the extra columns SQLite stores in an index to find the row.
    auto info = s.Sql(u"SELECT name, \"desc\" FROM " + qs + u".pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno",
                      {Text(row[0].text)});
    std::vector<std::u16string> columns;
    std::vector<bool> desc;
    for (const auto& ci : info.rows) {
      columns.push_back(ci[0].text);
      desc.push_back(ci[1].integer != 0);
    }
    // SQLite has no clustered indexes, so the flag is read from a marker in the stored CREATE
    // INDEX text.
    bool clustered = row[2].text.find(u"nr:clustered") != std::u16string::npos;
    AddIndex(c, table.get(), IndexNameOf(row[0].text), false, row[1].integer != 0, clustered, columns, desc);
  }
  return table.release();
}

void ReadViews(CNRMSSQLDatabaseConnection& c, const std::u16string& schema, CNRDatabaseInfo* database) {
  MsConnection& s = c.Session();
  auto views = s.Sql(u"SELECT name, sql FROM " + QuoteName(schema) + u".sqlite_master WHERE type = 'view' ORDER BY rowid");
  for (const auto& row : views.rows) {
    // The statement after the first top-level AS.
    auto tokens = Tokenize(row[1].text);
    std::size_t k = 0;
    while (k < tokens.size() && !tokens[k].Is(u"AS")) ++k;
    // The cap matters when no AS is found: with 5 tokens k is 5, and min(6, 5) gives an empty body
    // instead of a start past the end.
    std::vector<MsToken> body(tokens.begin() + static_cast<std::ptrdiff_t>(std::min(k + 1, tokens.size())), tokens.end());
    std::u16string select;
    for (const auto& t : body) {
      // Names and strings are held without their quoting, so it is put back here, with names in
      // brackets. Other tokens pass through as they are.
      if (t.kind == MsToken::Kind::Ident) select += BracketName(t.text);
      else if (t.kind == MsToken::Kind::String) select += QuoteString(t.text);
      else select += t.text;
    }
    CNRMSSQLQueryInfo* view = c.NewQueryInfo();
    view->SetName(row[0].text);
    view->SetSrcName(row[0].text);
    view->SetSQL(nr::Trim(select));
    view->SetDatabase(database);
    // The tables and views the statement reads: the name after each FROM and JOIN.
    auto significant = Significant(body);
    for (std::size_t i = 0; i + 1 < significant.size(); ++i) {
      if (!significant[i].Is(u"FROM") && !significant[i].Is(u"JOIN")) continue;
      std::size_t j = i + 1;
      std::u16string name;
      // Follows a dotted name to its last part: for dbo.Orders name is first dbo, then j skips the
      // dot and it becomes Orders. After FROM ( no name is read, and a FROM inside the parentheses
      // is met later by the outer loop.
      while (j < significant.size() && significant[j].IsName()) {
        name = significant[j].text;
        if (j + 2 < significant.size() && significant[j + 1].Is(u".")) j += 2;
        else break;
      }
      if (!name.empty()) view->m_mapSources.emplace(name, std::u16string());
    }
    database->m_Queries.Add(view);
  }
  // Runs once the list is complete, so views created later than the one being resolved are already
  // in it.
  for (CNRQueryInfo* view : database->m_Queries) view->RetrieveSourceIDs();
}

}  // namespace nr::mssql
