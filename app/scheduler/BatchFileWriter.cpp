/*
 * Builds and writes the shell script that a scheduled task starts, and recognizes such scripts
 * later. Set must come first, because ScriptText and ScriptPath work from the stored fields.
 * WriteTaskBatch puts the text in place, and IsTaskScript checks a file for the same opening
 * lines.
 */
#include "app/scheduler/BatchFileWriter.h"

#include <fstream>

#include "app/settings/HLVProduct.h"
#include "platform/files/AtomicFile.h"
#include "platform/process/CommandLine.h"
#include "platform/tasks/ShellQuote.h"
#include "platform/tasks/TaskStore.h"
#include "platform/text/Text.h"

namespace {

// Both written and compared: changing it makes scripts already on disk unrecognizable to
// IsTaskScript.
constexpr std::string_view kShebang = "#!/bin/sh\n# File:";

// A comment must stay on its line.
std::string CommentText(const std::u16string& text) {
  std::string out = nr::ToUtf8(text);
  // After a line end the shell would take the rest of the name as a command.
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

std::u16string GetConsoleProgramName() { return std::u16string(kHLVProductKey) + u"_Cons"; }

void CBatchFileWriter::Set(const std::u16string& batchPath, const std::u16string& session,
                           const std::u16string& programFile, const std::u16string& programFolder) {
  m_strBatchPath = batchPath;
  m_strSession = session;
  m_strProgramFile = programFile;
  m_strProgramFolder = programFolder;
}

std::string CBatchFileWriter::ScriptText() const {
  std::string text(kShebang);
  text += CommentText(m_strProgramFile) + "\n";
  text += "# Session:" + CommentText(m_strSession) + "\n";
  text += "# " + std::string(55, '-') + "\n";
  // Two layers of quoting: QuotedSwitch for the console program's own parsing, ShellQuote around
  // it for sh.
  text += "exec " + nr::tasks::ShellQuote(nr::ToUtf8(m_strProgramFolder + m_strProgramFile)) + " " +
          nr::tasks::ShellQuote(nr::ToUtf8(nr::QuotedSwitch(u"/Session:", m_strSession))) + "\n";
  return text;
}

std::u16string CBatchFileWriter::ScriptPath() const {
  if (!m_strBatchPath.empty() && m_strBatchPath[0] == u'/') return m_strBatchPath;
  // With the folder "/opt/t/", "jobs/a.sh" becomes "/opt/t/jobs/a.sh".
  return m_strProgramFolder + m_strBatchPath;
}

bool CBatchFileWriter::WriteTaskBatch() {
  m_strPath = ScriptPath();
  // An empty batch path would otherwise yield the program folder itself as the target.
  if (m_strPath.empty() || m_strBatchPath.empty()) return false;
  return nr::WriteFileAtomically(std::filesystem::path(nr::ToUtf8(m_strPath)), ScriptText(), 0700);
}

bool CBatchFileWriter::IsTaskScript(const std::u16string& path) {
  std::ifstream in(nr::ToUtf8(path), std::ios::binary);
  std::string head(kShebang.size(), '\0');
  if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return false;
  std::string rest;
  std::getline(in, rest);
  return head == kShebang && rest == nr::ToUtf8(GetConsoleProgramName());
}
