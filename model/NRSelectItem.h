#pragma once
// Parsed SELECT statements of a view, kept as trees of items: each clause is a list of
// items and an item may own children (function arguments, the operands of an operation).
// The engines that read views build the trees; the query model resolves and prints them.

#include <memory>
#include <string>
#include <vector>

class CNRQueryInfo;
class SelectItem;

using SelectItemList = std::vector<std::unique_ptr<SelectItem>>;

// Clones every non-null item of a list, in order.
SelectItemList CloneSelectItems(const SelectItemList& items);

// Item kinds the model looks at.
enum SelectItemKinds : int {
  sikExpression = 0,
  sikGroup = 4,        // entered by column matching only when its operator text is "ALIAS"
  sikField = 5,
  sikSubQuery = 6,
  sikUnion = 8,
  sikKnownField = 10,  // a field item that drops its children when the view already knows the name
};

class SelectItem {
 public:
  SelectItem() = default;
  // Copies the members and clones the children.
  SelectItem(const SelectItem& other);
  SelectItem& operator=(const SelectItem&) = delete;

  virtual ~SelectItem();
  virtual SelectItem* Clone();
  virtual std::u16string GetText();
  virtual std::u16string GetExpression();

  int GetEngineNumber1() const { return m_nEngineNumber1; }
  void SetEngineNumber1(int value) { m_nEngineNumber1 = value; }
  std::u16string GetOperator() const { return m_strOperator; }
  void SetOperator(std::u16string text) { m_strOperator = std::move(text); }
  int GetEngineNumber2() const { return m_nEngineNumber2; }
  void SetEngineNumber2(int value) { m_nEngineNumber2 = value; }
  std::u16string GetDisplayText() const { return m_strText; }
  void SetDisplayText(std::u16string text) { m_strText = std::move(text); }
  int GetKind() const { return m_nKind; }
  void SetKind(int kind) { m_nKind = kind; }
  int GetOperation() const { return m_nOperation; }
  void SetOperation(int operation) { m_nOperation = operation; }
  std::u16string GetQuoteOpen() const { return m_strQuoteOpen; }
  void SetQuoteOpen(std::u16string quote) { m_strQuoteOpen = std::move(quote); }
  std::u16string GetQuoteClose() const { return m_strQuoteClose; }
  void SetQuoteClose(std::u16string quote) { m_strQuoteClose = std::move(quote); }
  int GetAlias() const { return m_nAlias; }
  void SetAlias(int alias) { m_nAlias = alias; }

  SelectItemList& GetChildren() { return m_Children; }
  const SelectItemList& GetChildren() const { return m_Children; }
  // Takes ownership; returns the child for further filling.
  SelectItem* AddChild(std::unique_ptr<SelectItem> child);

 protected:
  int m_nEngineNumber1 = 0;
  std::u16string m_strOperator;
  int m_nEngineNumber2 = 0;
  std::u16string m_strText;
  int m_nKind = sikExpression;
  int m_nOperation = 0;
  std::u16string m_strQuoteOpen;
  std::u16string m_strQuoteClose;
  int m_nAlias = 0;
  SelectItemList m_Children;
};

// A column reference: written qualifier and column, and what the resolution found.
class SelectItemField : public SelectItem {
 public:
  SelectItemField();
  // A copy is kind 5 unless the original is kind 10.
  SelectItemField(const SelectItemField& other);

  ~SelectItemField() override;
  SelectItem* Clone() override;
  // The resolved source and column, quoted; closing quotes inside names are doubled.
  std::u16string GetText() override;

  std::u16string GetWrittenQualifier() const { return m_strWrittenQualifier; }
  void SetWrittenQualifier(std::u16string text) { m_strWrittenQualifier = std::move(text); }
  std::u16string GetWrittenColumn() const { return m_strWrittenColumn; }
  void SetWrittenColumn(std::u16string text) { m_strWrittenColumn = std::move(text); }
  std::u16string GetSourceName() const { return m_strSourceName; }
  void SetSourceName(std::u16string text) { m_strSourceName = std::move(text); }
  std::u16string GetColumnName() const { return m_strColumnName; }
  void SetColumnName(std::u16string text) { m_strColumnName = std::move(text); }
  std::u16string GetFallbackSourceName() const { return m_strFallbackSourceName; }
  void SetFallbackSourceName(std::u16string text) { m_strFallbackSourceName = std::move(text); }
  std::u16string GetLookupName() const { return m_strLookupName; }
  void SetLookupName(std::u16string text) { m_strLookupName = std::move(text); }
  std::u16string GetOutputAlias() const { return m_strOutputAlias; }
  void SetOutputAlias(std::u16string text) { m_strOutputAlias = std::move(text); }
  std::u16string GetSchemaName() const { return m_strSchemaName; }
  void SetSchemaName(std::u16string text) { m_strSchemaName = std::move(text); }

 private:
  std::u16string Quote(const std::u16string& name) const;

  std::u16string m_strWrittenQualifier;
  std::u16string m_strWrittenColumn;
  std::u16string m_strSourceName;
  std::u16string m_strColumnName;
  std::u16string m_strFallbackSourceName;
  std::u16string m_strLookupName;
  std::u16string m_strOutputAlias;
  std::u16string m_strSchemaName;
};

// An item that owns a nested view description; copies clone it.
class SelectItemNested : public SelectItem {
 public:
  explicit SelectItemNested(int kind);
  SelectItemNested(const SelectItemNested& other);
  ~SelectItemNested() override;

  CNRQueryInfo* GetQuery() const { return m_pQuery.get(); }
  void SetQuery(std::unique_ptr<CNRQueryInfo> query);

 private:
  std::unique_ptr<CNRQueryInfo> m_pQuery;
};

// A nested SELECT; receives the view's database.
class SelectItemSubQuery : public SelectItemNested {
 public:
  SelectItemSubQuery() : SelectItemNested(sikSubQuery) {}
  SelectItemSubQuery(const SelectItemSubQuery& other) = default;
  ~SelectItemSubQuery() override = default;
  SelectItem* Clone() override { return new SelectItemSubQuery(*this); }
};

// A UNION part; passes the database on into its own clauses.
class SelectItemUnion : public SelectItemNested {
 public:
  SelectItemUnion() : SelectItemNested(sikUnion) {}
  SelectItemUnion(const SelectItemUnion& other) = default;
  ~SelectItemUnion() override = default;
  SelectItem* Clone() override { return new SelectItemUnion(*this); }
};

// The nested view description of a sub-query or union item; null for any other item.
CNRQueryInfo* GetNestedQuery(SelectItem* item);
