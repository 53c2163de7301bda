#pragma once
// A view of the source database: its SQL text and parsed SELECT statement (sources,
// output columns, aliases, nested statements, UNION parts and clause item trees), with
// the resolution of every column reference to the table or view and field it comes from.
// Engines that read views derive from it, fill it and write the view for the destination.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/NRFieldObject.h"
#include "model/NRObjectInfo.h"
#include "model/NROwnedList.h"
#include "model/NRSelectItem.h"

class CNRDatabaseInfo;
class CNRQueryInfo;
class CNRTableInfo;

// One aliased output column of a view. Its source name is the alias.
class CNRAliasInfo : public CNRSourceFildInfo {
 public:
  CNRAliasInfo();
  CNRAliasInfo(const CNRAliasInfo& other);
  ~CNRAliasInfo() override;

  CNRObjectInfo* Clone(int onlySelected) override;
  bool operator==(CNRObjectInfo& other) override;
  bool operator!=(CNRObjectInfo& other) override;
  // An alias has no columns of its own.
  virtual CNRSourceFildInfo* GetSubField(std::u16string name);

  std::u16string GetAliasText() const { return m_strAliasText; }
  void SetAliasText(std::u16string text) { m_strAliasText = std::move(text); }
  std::u16string GetAliasedColumn() const { return m_strAliasedColumn; }
  void SetAliasedColumn(std::u16string column) { m_strAliasedColumn = std::move(column); }
  SelectItem* GetExpression() const { return m_pExpression.get(); }
  void SetExpression(std::unique_ptr<SelectItem> expression) { m_pExpression = std::move(expression); }

 private:
  std::u16string m_strAliasText;
  std::u16string m_strAliasedColumn;
  std::unique_ptr<SelectItem> m_pExpression;
};

// One UNION part of a statement.
class CNRQueryUnionInfo {
 public:
  CNRQueryUnionInfo();
  // Clones the query and copies the number; the text starts empty.
  CNRQueryUnionInfo(const CNRQueryUnionInfo& other);
  CNRQueryUnionInfo& operator=(const CNRQueryUnionInfo&) = delete;
  ~CNRQueryUnionInfo();

  std::unique_ptr<CNRQueryInfo> m_pQuery;
  int m_nNumber = 0;
  std::u16string m_strText;
};

class CNRQueryInfo : public CNRSourceInfo {
 public:
  using AliasMap = std::map<std::u16string, std::unique_ptr<CNRAliasInfo>>;
  // Source as written -> ID of the table or view it names, once RetrieveSourceIDs has run.
  using SourceMap = std::map<std::u16string, std::u16string>;
  using FieldMap = std::map<std::u16string, std::unique_ptr<CFieldObject>>;

  CNRQueryInfo();
  CNRQueryInfo(const CNRQueryInfo& other);
  ~CNRQueryInfo() override;

  // Object-base slots.
  NRTypeErrors GetCorrect() override;
  using CNRObjectInfo::Serialize;
  void UnSerialize(CNRSerializer* serializer, CNRClassFactory* factory) override;
  CNRObjectInfo* Clone(int onlySelected) override;
  bool operator==(CNRObjectInfo& other) override;
  bool operator!=(CNRObjectInfo& other) override;
  int HasQuerySource() override;

  // Source-base slots.
  CNRSourceFildInfo* GetFieldByID(std::u16string id) override;
  CNRSourceFildInfo* GetFieldByName(std::u16string name) override;
  CNRSourceFildInfo* GetFieldBySrcName(std::u16string name) override;
  NRTypeErrors GetCorrectAll(int allFieldsRequired) override;

  // The view's own slots.
  virtual std::u16string BuildQuerySQL();
  virtual std::u16string BuildQueryExtra();
  // Stores the object-base part only; statement and items come from the source afresh.
  virtual void Serialize(CNRSerializer* serializer, int unused);
  virtual void Configure(CNRQueryInfo* other);
  virtual void SetDatabase(CNRDatabaseInfo* database);

  CNRDatabaseInfo* GetDatabase() const { return m_pDatabase; }
  DBTypes GetSourceDBType() const { return m_nSourceDBType; }
  void SetSourceDBType(DBTypes kind) { m_nSourceDBType = kind; }

  // Gives every nested statement of the clause trees this view's database.
  void SetDatabaseToSubQueries();
  void RetrieveSourceIDs();
  // Records a function the view uses in the owning database's function map.
  void AddFunction(std::u16string name, int number);
  void ResolveAll();
  void ResolveItems(SelectItemList& items);
  void ResolveItem(SelectItem* item);

  CNRSourceFildInfo* FindField(std::u16string source, std::u16string column);
  CNRSourceFildInfo* FindFieldInSources(std::u16string column);
  bool IsAliasDefined(std::u16string source, std::u16string column, CNRQueryInfo** view);
  bool HasColumn(std::u16string name);
  NRTypeErrors CheckColumns();
  NRTypeErrors CheckSources(CNRQueryInfo* other);
  std::u16string MatchColumn(SelectItem* item, SelectItemField* target, SelectItem** found, int byColumn,
                             int enterAll);
  std::u16string MatchColumnInList(SelectItemList& list, SelectItemField* target, SelectItem** found,
                                   int byColumn, int enterAll);
  bool IsSourceColumn(SelectItemField* item);
  bool ResolveThroughView(SelectItemField* item, CNRSourceInfo* source);

  CNRQueryInfo* FindQueryBySrcName(std::u16string name);
  CNRTableInfo* FindTableBySrcName(std::u16string name);
  CNRSourceInfo* FindSourceBySrcName(std::u16string name);
  CNRSourceInfo* FindSourceByID(std::u16string id);

  std::int16_t GetOptions() const { return m_nOptions; }
  void SetOptions(std::int16_t options) { m_nOptions = options; }
  // Joins CR LF pairs into one blank and drops trailing white space.
  void SetSQL(std::u16string sql);
  std::u16string GetSQL() const { return m_strSQL; }
  std::u16string GetSQLText() const { return m_strSQL; }
  int GetEngineNumber1() const { return m_nEngineNumber1; }
  void SetEngineNumber1(int value) { m_nEngineNumber1 = value; }
  int GetEngineNumber2() const { return m_nEngineNumber2; }
  void SetEngineNumber2(int value) { m_nEngineNumber2 = value; }
  int GetEngineNumber3() const { return m_nEngineNumber3; }
  void SetEngineNumber3(int value) { m_nEngineNumber3 = value; }
  int GetEngineNumber4() const { return m_nEngineNumber4; }
  void SetEngineNumber4(int value) { m_nEngineNumber4 = value; }
  void SetPairedValues(int first, int second);
  void GetPairedValues(int& first, int& second) const;
  int GetPairedSwitch() const { return m_nPairedSwitch; }

  SelectItem* GetConditionItem() const { return m_pConditionItem.get(); }
  void SetConditionItem(std::unique_ptr<SelectItem> item) { m_pConditionItem = std::move(item); }

  AliasMap m_mapAliases;    // output columns the statement names with an alias
  SourceMap m_mapSources;   // one entry per source of the statement
  FieldMap m_mapFields;     // the view's output columns
  CNROwnedList<CNRQueryInfo> m_SubQueries;
  SelectItemList m_SelectList;
  SelectItemList m_FromList;
  SelectItemList m_ClauseList3;
  SelectItemList m_ClauseList4;
  // Nested SELECT items: the copy engine follows their descriptions to order views.
  SelectItemList m_SubQueryItems;
  SelectItemList m_ClauseList6;
  CNROwnedList<CNRQueryUnionInfo> m_Unions;

 protected:
  CNRDatabaseInfo* m_pDatabase = nullptr;

 private:
  // Searches that recurse through view sources mark the views they are inside, so that
  // views reading from each other (names that clash without regard to case) end the search.
  enum SearchKind { skLookup, skAlias, skCorrect, skMatch, skSearchKinds };
  class SearchGuard;

  CNRSourceFildInfo* FindFieldInner(const std::u16string& source, const std::u16string& column);
  CNRSourceFildInfo* GetFieldBySrcNameInner(const std::u16string& name);
  NRTypeErrors GetCorrectInner();
  std::u16string MatchColumnInView(CNRQueryInfo* view, SelectItemField* target, SelectItem** found, int byColumn,
                                   int enterAll);
  CNRAliasInfo* FindAliasBySrcName(const std::u16string& name);
  std::u16string DatabaseSchemaName();
  template <typename Visit>
  void ForEachClauseList(Visit visit);

  std::int16_t m_nOptions = 0;
  std::unique_ptr<SelectItem> m_pConditionItem;
  std::u16string m_strSQL;
  int m_nEngineNumber1 = 0;
  int m_nPairedSwitch = 0;
  int m_nEngineNumber2 = 0;
  int m_nPairedValue1 = 0;
  int m_nPairedValue2 = 0;
  int m_nEngineNumber3 = 0;
  int m_nEngineNumber4 = 0;
  DBTypes m_nSourceDBType = static_cast<DBTypes>(0);
  bool m_bSearching[skSearchKinds] = {};
  // Children that resolution dropped; kept alive while a search may still walk them.
  SelectItemList m_DroppedItems;
};
