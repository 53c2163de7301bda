#pragma once
// The warnings line of the customization page: the message and severity for the selected tree
// element, from its correctness code and kind (and, for a table, from its folders' codes).
// A message is a resource text or one of the program's fixed texts.

#include <cstdint>
#include <string>

class CHLVStepConfigTreeElement;

enum HLVSeverity : int { kSeverityNone = 0, kSeverityError = 1, kSeverityWarning = 2 };

struct HLVWarningMessage {
  std::uint32_t textId = 5209;      // resource text, used when fixedText is null
  const char16_t* fixedText = nullptr;
  int severity = kSeverityNone;

  std::u16string Text() const;  // the fixed text or the loaded resource text
};

HLVWarningMessage HLVWarningFor(const CHLVStepConfigTreeElement& element);
