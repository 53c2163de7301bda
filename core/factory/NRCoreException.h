#pragma once
// Errors that the core library itself raises, and the numbers the structure service
// reports for failures that are not engine errors. No number is 0: callers read 0 as
// no error.

#include <string>

#include "core/factory/NRCoreModule.h"
#include "engines/NRException.h"

enum NRCoreErrors : int {
  nrceNoConnection = -1,     // the factory builds no connection for the kind
  nrceUnexpected = -2,       // a worker failed with something other than an engine error
  nrceBusy = -3,             // a question was asked while another one runs
  nrceThreadStart = -4,      // the worker thread could not be started
  nrceEngineNotStarted = -5, // an engine used before it started, or after it failed to start
};

class NRCORE_EXPORT CNRCoreException : public CNRException {
 public:
  CNRCoreException(std::u16string message, int number);
  ~CNRCoreException() override;

  void DoMessageBox(NRWindowHandle owner) override;
  int GetErrNumber() override { return m_nNumber; }
  int GetErrCode() override { return 0; }
  std::u16string GetErrMessage() override { return m_strMessage; }
  std::u16string GetErrString() override { return m_strMessage; }

 private:
  std::u16string m_strMessage;
  int m_nNumber;
};
