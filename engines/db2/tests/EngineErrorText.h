#pragma once
// What the engine's errors say, for tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engines/NRException.h"
#include "platform/text/Text.h"

namespace db2test {

// The engine error a call raises: its text, checked to carry a number other than 0.
inline std::u16string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (CNRException& e) {
    EXPECT_NE(e.GetErrNumber(), 0);
    return e.GetErrString();
  }
  return u"(no error)";
}

// Runs a call that must succeed; an engine error fails the test with its text.
#define DB2_OK(call)                                         \
  do {                                                      \
    try {                                                   \
      call;                                                 \
    } catch (CNRException & e) {                            \
      FAIL() << #call << ": " << nr::ToUtf8(e.GetErrString()); \
    }                                                       \
  } while (0)

}  // namespace db2test
