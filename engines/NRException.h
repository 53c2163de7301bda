#pragma once
// Base of every engine error. Engines throw a subclass by value; callers catch this
// base by reference and report GetErrString. A number of 0 means "no error" to callers.

#include <string>

#include "engines/NREngineTypes.h"

class CNRException {
 public:
  virtual ~CNRException() {}
  virtual void DoMessageBox(NRWindowHandle owner) = 0;
  virtual int GetErrNumber() = 0;
  virtual int GetErrCode() = 0;
  virtual std::u16string GetErrMessage() = 0;
  virtual std::u16string GetErrString() = 0;
};
