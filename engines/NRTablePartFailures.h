#pragma once
// The indexes and foreign keys of a table that an engine has just created are made one by
// one after it. One that fails must cost neither the table (nor the rows the copy then
// brings into it, nor the tables whose keys point at it) nor the parts after it: each part is
// tried, the failures are gathered here, and the engine reports them all at once after the
// last part, the table staying in place. A later run finds the table and adds what is missing.

#include <string>
#include <utility>

#include "engines/NRException.h"

class CNRTablePartFailures {
 public:
  // Runs make, which creates the part named by part ("index \"IX\""); an engine error it
  // throws is kept under that name, every other exception passes.
  template <class Make>
  void Try(const std::u16string& part, Make&& make) {
    try {
      std::forward<Make>(make)();
    } catch (CNRException& e) {
      if (m_strText.empty()) m_nFirstCode = e.GetErrCode();
      m_strText += u"\n" + part + u": " + e.GetErrString();
    }
  }

  static std::u16string Index(const std::u16string& name) { return u"index \"" + name + u"\""; }
  static std::u16string ForeignKey(const std::u16string& name) { return u"foreign key \"" + name + u"\""; }

  bool Any() const { return !m_strText.empty(); }
  // The code of the first failure, for the error that reports them all.
  int FirstCode() const { return m_nFirstCode; }
  // "Table <name> was created, but not all its indexes and foreign keys:" and each failure on
  // a line of its own.
  std::u16string Text(const std::u16string& table) const {
    return u"Table \"" + table + u"\" was created, but not all its indexes and foreign keys:" + m_strText;
  }

 private:
  std::u16string m_strText;  // each failure after a line break
  int m_nFirstCode = 0;
};
