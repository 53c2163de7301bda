#pragma once
// ADO Recordset with a client-side cursor, its Fields collection and Field objects.
// Rows are fetched as the position reaches them; a large result lets go of the rows
// behind it, so a forward read keeps a window of rows, not all of them (a move back
// past that window fails as on a forward-only rowset). RecordCount, MoveLast and a
// filter fetch every row.
//   rs->Open(sql, conn, adOpenKeyset, adLockOptimistic, adCmdText)
//   while (!rs->GetEndOfFile()) { rs->GetFields()->GetItem(u"NAME")->GetValue(); rs->MoveNext(); }
//   rs->GetFields()->GetItem(0L)->PutValue(v); rs->Update();   // sent to the server at once
//   rs->Delete(adAffectCurrent);  rs->PutFilter(u"TABLE_TYPE='TABLE'");  rs->GetRecordCount()
// Fields are found by position or by name ignoring case. Update and Delete of the
// current row reach the data store keyed on the row's primary key (or on all its
// original values when the result does not hold the key).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ado/AdoEnums.h"
#include "platform/ado/RecordFilter.h"
#include "platform/ado/Variant.h"

namespace ado {

namespace provider {
class Rows;
}
class Connection;
class Recordset;

class Field {
 public:
  std::u16string GetName() const;
  DataTypeEnum GetType() const;
  std::int32_t GetDefinedSize() const;
  std::uint8_t GetPrecision() const;
  std::uint8_t GetNumericScale() const;
  Variant GetValue() const;
  // The value written into a variant the caller keeps, for reading row after row without
  // allocating.
  void ReadValue(Variant& out) const;
  // The value seen where the recordset holds it, without a copy, when it is a plain one that
  // was not edited; false otherwise (ReadValue gives it then). The view lasts until the
  // recordset moves or changes.
  bool ViewValue(VariantView& out) const;
  void PutValue(const Variant& value);

 private:
  friend class Recordset;
  Field(Recordset& owner, std::size_t column) : owner_(owner), column_(column) {}
  Recordset& owner_;
  std::size_t column_;
};

class Fields {
 public:
  std::int32_t GetCount() const { return static_cast<std::int32_t>(fields_.size()); }
  Field* GetItem(std::int32_t index);
  Field* GetItem(std::u16string_view name);  // ignoring case

 private:
  friend class Recordset;
  std::vector<std::unique_ptr<Field>> fields_;
};

class Recordset : public std::enable_shared_from_this<Recordset> {
 public:
  static std::shared_ptr<Recordset> Create();
  virtual ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  std::int32_t GetCursorLocation() const { return cursorLocation_; }
  void PutCursorLocation(std::int32_t location) { cursorLocation_ = location; }
  std::int32_t GetState() const { return rows_ ? adStateOpen : adStateClosed; }

  void Open(const std::u16string& source, const std::shared_ptr<Connection>& connection, std::int32_t cursorType = adOpenUnspecified,
            std::int32_t lockType = adLockUnspecified, std::int32_t options = adCmdUnspecified);
  void Close();

  bool GetEndOfFile() const;
  bool GetBOF() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  void Move(std::int32_t rows);
  std::int32_t GetRecordCount() const;

  void PutFilter(const std::u16string& criteria);  // an empty text removes the filter
  void PutFilter(std::int32_t none);               // adFilterNone
  std::u16string GetFilter() const { return filterText_; }

  Fields* GetFields();
  void Update();
  void CancelUpdate();
  void Delete(std::int32_t affect = adAffectCurrent);

  // Field::ViewValue of the field at `index`, without looking the field up.
  bool ViewValue(std::int32_t index, VariantView& out) const;

  // Takes over a provider result (used by Connection and Command).
  void Attach(std::unique_ptr<provider::Rows> rows, std::shared_ptr<Connection> connection);

 private:
  friend class Field;
  Recordset();
  void CheckOpen() const;
  // Storage row of the current position; throws without one.
  std::size_t CurrentRow() const { return currentRow_ ? *currentRow_ : FindCurrentRow(); }
  std::size_t FindCurrentRow() const;
  void Rebuild();                  // the visible rows after a filter change
  void Skip(int direction);        // past deleted rows
  bool Exists(std::ptrdiff_t position) const;
  std::size_t StorageRow(std::ptrdiff_t position) const;
  void CheckReachable() const;
  void LetGoBehind();
  void CommitPending();
  std::size_t ColumnIndex(std::u16string_view name) const;

  std::int32_t cursorLocation_ = adUseServer;
  std::shared_ptr<Connection> connection_;
  std::unique_ptr<provider::Rows> rows_;
  Fields fields_;
  std::vector<std::size_t> visible_;  // storage rows in view while a filter is set
  std::set<std::size_t> deleted_;     // storage rows
  std::size_t deletedVisible_ = 0;
  std::ptrdiff_t position_ = 0;       // index into visible_; -1 is BOF, size() is EOF
  // The storage row CurrentRow found for the position, until anything moves, deletes or
  // reopens (so the fields of one row are read without looking the row up again).
  mutable std::optional<std::size_t> currentRow_;
  std::optional<RecordFilter> filter_;
  std::u16string filterText_;
  std::map<std::size_t, Variant> pending_;  // edited values of the current row by column
};

}  // namespace ado
