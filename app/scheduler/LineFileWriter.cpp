/*
 * Empties or extends the text file at m_strPath, opening it afresh for each call; with an empty
 * path both calls do nothing.
 */
#include "app/scheduler/LineFileWriter.h"

#include <fstream>

#include "platform/text/Text.h"

void CLineFileWriter::ResetFile() {
  if (m_strPath.empty()) return;
  std::ofstream(nr::ToUtf8(m_strPath), std::ios::binary | std::ios::trunc);
}

void CLineFileWriter::AppendLine(const std::u16string& text) {
  if (!m_bEnabled || m_strPath.empty()) return;
  std::ofstream out(nr::ToUtf8(m_strPath), std::ios::binary | std::ios::app);
  out << nr::ToUtf8(text) << '\n';
}
