#pragma once
// The error the conversion entries throw for a missing argument. It derives from the engine
// errors' base, so every caller that reports engine errors also reports this one.

#include <string>

#include "core/convert/NRCoreConvert.h"
#include "engines/NRException.h"

class NRCORE_EXPORT CNRCoreConvertException : public CNRException {
 public:
  // Callers read number 0 as no error, so every conversion error has another.
  static constexpr int kNullArgumentNumber = -1;

  CNRCoreConvertException(std::u16string message, int number);
  CNRCoreConvertException(const CNRCoreConvertException&) = default;
  CNRCoreConvertException& operator=(const CNRCoreConvertException&) = default;
  ~CNRCoreConvertException() override;

  // The error of a null object handed to a conversion.
  static CNRCoreConvertException NullArgument();

  void DoMessageBox(NRWindowHandle owner) override;
  int GetErrNumber() override { return m_nNumber; }
  int GetErrCode() override { return 0; }
  std::u16string GetErrMessage() override { return m_strMessage; }
  std::u16string GetErrString() override { return m_strMessage; }

 private:
  std::u16string m_strMessage;
  int m_nNumber;
};
