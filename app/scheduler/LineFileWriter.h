#pragma once
// A line-oriented text file of the program (UTF-8, LF line ends). Nothing is kept open
// between calls, and failures are not reported: it serves files that are nice to have.

#include <string>

class CLineFileWriter {
 public:
  // Creates the file or empties it.
  void ResetFile();
  // Appends the text and a line end, when enabled.
  void AppendLine(const std::u16string& text);

  std::u16string m_strPath;
  bool m_bEnabled = true;
};
