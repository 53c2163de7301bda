#pragma once
// The one error type of the DB2 engine. Its number is never 0, because callers read an
// engine error numbered 0 as no error.

#include <string>

#include "engines/NRException.h"
#include "engines/db2/NRDB2Module.h"

class NRDB2_EXPORT CNRDB2Exception : public CNRException {
 public:
  // Number of every error made without one.
  static constexpr int kDefaultNumber = -1;

  CNRDB2Exception() = default;
  CNRDB2Exception(std::u16string message, unsigned int code);
  explicit CNRDB2Exception(int number);
  CNRDB2Exception(const CNRDB2Exception&) = default;
  CNRDB2Exception& operator=(const CNRDB2Exception&) = default;

  ~CNRDB2Exception() override;
  void DoMessageBox(NRWindowHandle owner) override;
  int GetErrNumber() override { return m_nNumber; }
  int GetErrCode() override { return m_nCode; }
  std::u16string GetErrMessage() override { return m_strMessage; }
  std::u16string GetErrString() override { return m_strMessage; }

 private:
  int m_nCode = 0;
  int m_nNumber = kDefaultNumber;
  std::u16string m_strMessage;
};
