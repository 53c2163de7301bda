#pragma once
// One column of a table description. The model keeps the owning table and carries selection
// changes to it; every type rule belongs to the engine class of the column's kind.

#include <cstdint>
#include <string>

#include "model/NRObjectInfo.h"

class CNRTableInfo;
class CNRVariant;

class CNRFieldInfo : public CNRSourceFildInfo {
 public:
  CNRFieldInfo() = default;
  // The copy keeps the ID and the source name and has no table.
  CNRFieldInfo(const CNRFieldInfo& other) : CNRSourceFildInfo(other, 0) {}
  ~CNRFieldInfo() override;

  void SetSelected(std::int32_t selected) override;

  virtual CNRTableInfo* GetTable();
  virtual void SetTable(CNRTableInfo* table);
  virtual int HaveLength() = 0;
  virtual int NeedLength() = 0;
  virtual int HaveScale() = 0;
  virtual int HaveDefault() = 0;
  virtual std::u16string GetSQLTypeString() = 0;
  virtual std::u16string GetSrcTypeString() = 0;
  virtual void SetSrcTypeString(std::u16string type) = 0;
  virtual DataTypes GetDataType() = 0;
  virtual std::u16string GetSQLType() = 0;
  virtual std::int32_t GetSQLLength() = 0;
  virtual std::int32_t GetSQLScale() = 0;
  // Owned by the column; its null state means that the column has no default.
  virtual CNRVariant* GetDefault() = 0;
  virtual int GetNULLable() = 0;
  virtual int GetUnsigned() = 0;
  virtual int GetAutoIncrement() = 0;
  virtual std::u16string GetCollation();
  virtual void SetSQLType(std::u16string type) = 0;
  virtual void SetSQLLength(std::int32_t length) = 0;
  virtual void SetSQLScale(std::int32_t scale) = 0;
  virtual void SetDefault(std::u16string value, std::u16string text) = 0;
  virtual void SetDefault(CNRVariant* value, std::u16string text) = 0;
  virtual void SetNULLable(int nullable) = 0;
  virtual void SetUnsigned(int isUnsigned) = 0;
  virtual void SetAutoIncrement(int autoIncrement) = 0;
  virtual void SetReservedText(std::u16string text);

 protected:
  CNRTableInfo* m_pTable = nullptr;
};
