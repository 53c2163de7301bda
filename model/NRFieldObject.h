#pragma once
// One output column of a view: the source qualifier it comes from and its column name.

#include <string>

class CFieldObject {
 public:
  CFieldObject() = default;
  CFieldObject(std::u16string sourceQualifier, std::u16string column)
      : m_strSourceQualifier(std::move(sourceQualifier)), m_strColumn(std::move(column)) {}
  CFieldObject(const CFieldObject& other) = default;
  CFieldObject& operator=(const CFieldObject& other) = default;

  // May be empty: then the column is looked up in every source.
  std::u16string GetSourceQualifier() const { return m_strSourceQualifier; }
  void SetSourceQualifier(std::u16string text) { m_strSourceQualifier = std::move(text); }
  // "*" stands for every column; "Yes" and "No" without a qualifier are constants.
  std::u16string GetColumn() const { return m_strColumn; }
  void SetColumn(std::u16string text) { m_strColumn = std::move(text); }
  std::u16string GetText3() const { return m_strText3; }
  void SetText3(std::u16string text) { m_strText3 = std::move(text); }
  int GetNumber1() const { return m_nNumber1; }
  void SetNumber1(int value) { m_nNumber1 = value; }
  int GetNumber2() const { return m_nNumber2; }
  void SetNumber2(int value) { m_nNumber2 = value; }
  std::u16string GetText4() const { return m_strText4; }
  void SetText4(std::u16string text) { m_strText4 = std::move(text); }

 private:
  std::u16string m_strSourceQualifier;
  std::u16string m_strColumn;
  std::u16string m_strText3;  // carried for the engine classes
  int m_nNumber1 = 0;         // carried for the engine classes
  int m_nNumber2 = 0;         // carried for the engine classes
  std::u16string m_strText4;  // carried for the engine classes
};
