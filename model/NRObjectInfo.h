#pragma once
// Common base of every schema object: identity, destination and source names, case
// mode, the type texts and lengths that the type mapping edits, correctness code,
// selection, and storage through the serializer.

#include <cstdint>
#include <string>

#include "model/NRClassFactory.h"
#include "model/NRModelTypes.h"
#include "model/NRSerializer.h"

class CNRObjectInfo {
 public:
  CNRObjectInfo();
  CNRObjectInfo(const CNRObjectInfo& other);
  CNRObjectInfo& operator=(const CNRObjectInfo&) = delete;

  virtual ~CNRObjectInfo();
  virtual std::int32_t GetSelected();
  virtual void SetSelected(std::int32_t selected);
  virtual std::int16_t GetCaseMode();
  virtual void SetCaseMode(std::int16_t mode);
  virtual std::u16string GetID();
  virtual void SetID(std::u16string id);
  virtual void GenerateID();
  virtual std::u16string GetName();
  virtual void SetName(std::u16string name);
  virtual std::u16string GetSrcName();
  virtual void SetSrcName(std::u16string name);
  virtual DBTypes GetDBType();
  virtual std::u16string GetType();
  virtual void SetType(std::u16string type);
  virtual std::u16string GetTypeName();
  virtual void SetTypeName(std::u16string type);
  virtual std::u16string GetTypeMappedString();
  virtual void UpdateTypeMappedString();
  virtual std::u16string GetTypeMapped();
  virtual void SetTypeMapped(std::u16string type);
  virtual std::int32_t GetLength();
  virtual void SetLength(std::int32_t length);
  virtual std::int32_t GetLengthMapped();
  virtual void SetLengthMapped(std::int32_t length);
  virtual std::int32_t GetScale();
  virtual void SetScale(std::int32_t scale);
  virtual std::int32_t GetScaleMapped();
  virtual void SetScaleMapped(std::int32_t scale);
  virtual std::int32_t GetState();
  virtual void SetState(std::int32_t state);
  virtual NRTypeErrors GetCorrect();
  virtual void SetCorrect(NRTypeErrors correct);
  virtual std::int32_t GetDbTypeSrcLast();
  virtual void SetDbTypeSrcLast(std::int32_t kind);
  virtual std::int32_t GetDbTypeSrcCur();
  virtual void SetDbTypeSrcCur(std::int32_t kind);
  virtual std::int32_t GetAutoIncrMapped();
  virtual void SetAutoIncrMapped(std::int32_t value);
  virtual std::int32_t GetUnsignedMapped();
  virtual void SetUnsignedMapped(std::int32_t value);
  virtual std::int32_t GetIndexOff();
  virtual void SetIndexOff(std::int32_t value);
  virtual void Serialize(CNRSerializer* serializer);
  virtual void UnSerialize(CNRSerializer* serializer, CNRClassFactory* factory);
  virtual void CopyCommonProperties(CNRObjectInfo* other);
  virtual CNRObjectInfo* Clone(int onlySelected) = 0;
  virtual bool operator==(CNRObjectInfo& other) = 0;
  virtual bool operator!=(CNRObjectInfo& other) = 0;
  virtual std::int32_t GetMaxNameLength();
  virtual int HasQuerySource();

  std::int32_t GetStoredDataType() const { return m_nDataType; }
  // The Name as stored, without shaping.
  const std::u16string& GetStoredName() const { return m_strName; }
  void SetStoredDataType(std::int32_t dataType) { m_nDataType = dataType; }
  // Cuts the shaped name to GetMaxNameLength when the kind has a limit.
  void TruncateName();

  // Shapes a name by a case mode: 1 upper, 2 lower, 3 lower-case words joined by "_".
  static std::u16string ShapeName(const std::u16string& name, std::int16_t caseMode);

  std::int32_t m_nResolvedMark = 0;  // used by the query model; not stored
  std::int32_t m_nAliasMark = 0;     // used by the query model; not stored

 protected:
  // Shapes a type text by the case mode (modes 1 and 2 only).
  std::u16string ShapeType(const std::u16string& type) const;

  std::u16string m_strID;
  std::u16string m_strSrcName;
  std::u16string m_strType;
  std::u16string m_strTypeMapped;
  std::u16string m_strTypeMappedString;
  std::int32_t m_nLength = -1;
  std::int32_t m_nLengthMapped = -1;
  std::int32_t m_nScale = 0;
  std::int32_t m_nScaleMapped = 0;
  std::int32_t m_nDataType = 0;
  std::int32_t m_nState = 1;
  std::int32_t m_nCorrect = 0;
  std::int32_t m_nDbTypeSrcLast = 0;
  std::int32_t m_nDbTypeSrcCur = 0;
  std::int32_t m_nAutoIncrMapped = 0;
  std::int32_t m_nUnsignedMapped = 0;
  std::int32_t m_nIndexOff = 0;
  std::u16string m_strName;
  std::int32_t m_nSelected = 1;
  std::int16_t m_nCaseMode = 0;
};

class CNRSourceFildInfo;

// Base of everything that has columns (table and view).
class CNRSourceInfo : public CNRObjectInfo {
 public:
  CNRSourceInfo() = default;
  CNRSourceInfo(const CNRSourceInfo& other, int /*ignored*/) : CNRObjectInfo(other) {}

  virtual CNRSourceFildInfo* GetFieldByID(std::u16string id) = 0;
  virtual CNRSourceFildInfo* GetFieldByName(std::u16string name) = 0;
  virtual CNRSourceFildInfo* GetFieldBySrcName(std::u16string srcName) = 0;
  virtual NRTypeErrors GetCorrectAll(int allFieldsRequired) = 0;
};

// Base of everything that is a column of a source (a table's column and a view's column).
class CNRSourceFildInfo : public CNRObjectInfo {
 public:
  CNRSourceFildInfo() = default;
  CNRSourceFildInfo(const CNRObjectInfo& other, int /*ignored*/) : CNRObjectInfo(other) {}
};
