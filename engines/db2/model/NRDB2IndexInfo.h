#pragma once
// A DB2 index (primary key, unique constraint or plain index) and its columns.

#include <cstdint>
#include <string>

#include "engines/db2/NRDB2Module.h"
#include "model/NRIndexInfo.h"

class NRDB2_EXPORT CNRDB2IndexFieldInfo : public CNRIndexFieldInfo {
 public:
  CNRDB2IndexFieldInfo() = default;
  // The nullable flag and sub-part are not kept: only SetNULLable and SetSubPart set them.
  CNRDB2IndexFieldInfo(std::u16string fieldID, int order, int nullable, std::int32_t subPart);
  CNRDB2IndexFieldInfo(const CNRDB2IndexFieldInfo& other);
  CNRDB2IndexFieldInfo& operator=(const CNRDB2IndexFieldInfo& other);

  CNRIndexFieldInfo* Clone() override { return new CNRDB2IndexFieldInfo(*this); }
  DBTypes GetDBType() override { return dbDB2; }
  bool operator==(CNRIndexFieldInfo& other) override;
  bool operator!=(CNRIndexFieldInfo& other) override { return !(*this == other); }

  int GetOrder() const { return m_nOrder; }
  void SetOrder(int order) { m_nOrder = order; }
  int GetNULLable() const { return m_nNullable; }
  void SetNULLable(int nullable) { m_nNullable = nullable; }
  std::int32_t GetSubPart() const { return m_nSubPart; }
  void SetSubPart(std::int32_t subPart) { m_nSubPart = subPart; }
  void SetFieldName(std::u16string name) { m_strFieldName = std::move(name); }

 private:
  int m_nOrder = 1;  // 1 ascending, 0 descending
  int m_nNullable = 0;
  std::int32_t m_nSubPart = 0;
};

class NRDB2_EXPORT CNRDB2IndexInfo : public CNRIndexInfo {
 public:
  CNRDB2IndexInfo() = default;
  CNRDB2IndexInfo(const CNRDB2IndexInfo& other);
  ~CNRDB2IndexInfo() override;

  std::u16string GetName() override;
  DBTypes GetDBType() override { return dbDB2; }
  NRTypeErrors GetCorrect() override;
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRDB2IndexInfo(*this); }
  bool operator==(CNRObjectInfo& other) override;
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }
  int GetPrimaryKey() override { return m_nPrimaryKey; }
  int GetUnique() override { return m_nUnique; }
  void SetPrimaryKey(int primaryKey) override { m_nPrimaryKey = primaryKey; }
  void SetUnique(int unique) override { m_nUnique = unique; }

  // The index exists as a table constraint rather than as an index of its own.
  int GetIsConstraint() const { return m_nConstraint; }
  void SetIsConstraint(int constraint) { m_nConstraint = constraint; }
  // The catalog keeps the index for a constraint of the table (it is dropped with that
  // constraint). Read from the catalog only; not part of the comparison.
  int GetSystemRequired() const { return m_nSystemRequired; }
  void SetSystemRequired(int required) { m_nSystemRequired = required; }
  // The quoted column list: "A","B". Throws CNRDB2Exception.
  std::u16string BuildDB2FieldsEnum();

 private:
  int m_nPrimaryKey = 0;
  int m_nUnique = 0;
  int m_nConstraint = 0;
  int m_nSystemRequired = 0;
};
