#pragma once
// The line-oriented text file of the system: the copy engine appends its diff and undiff scripts
// through it, the windowed program reads and writes session files and appends its run log.
//
// Two stream types, chosen by the open flags:
// - text (the default): UTF-8 with LF line ends, for files that people read. A line written with
//   WriteLine ends in LF alone, so every line is whole and readable on this platform.
// - binary (typeBinary): UTF-16LE code units written and read unchanged, no byte order mark; the
//   session files keep this form so that they move between installations.
// ReadString reads either type line by line and drops every CR, so CR LF, CR CR LF and LF alone
// read the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/factory/NRCoreModule.h"

// A failed open, read, write or close; the text names the file and the system's reason.
class NRCORE_EXPORT CHLVFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  std::u16string GetErrorText() const;
};

class NRCORE_EXPORT CHLVStdioFile {
 public:
  // Open flags, with the values the stored callers use.
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    modeCreate = 0x1000,        // create the file, emptying it unless modeNoTruncate is given
    modeNoTruncate = 0x2000,    // with modeCreate: keep what the file holds
    typeText = 0x4000,
    typeBinary = 0x8000,
  };

  CHLVStdioFile() = default;
  CHLVStdioFile(const CHLVStdioFile&) = delete;
  CHLVStdioFile& operator=(const CHLVStdioFile&) = delete;
  // Closes the file; errors of the last flush are lost here, call Close to see them.
  virtual ~CHLVStdioFile();

  // Opens the file; false (with the reason in `error` when given) when it cannot be opened.
  // A file that is open already is closed first.
  bool Open(std::u16string_view path, unsigned flags, CHLVFileException* error = nullptr);
  // Flushes and closes; throws CHLVFileException when the data could not be written.
  void Close();
  bool IsOpen() const { return stream_ != nullptr; }
  std::u16string GetFilePath() const { return path_; }
  bool IsBinary() const { return binary_; }

  // Reads one line without its LF, drops every CR in it and trims blanks at both ends.
  // False only at the end of the file with nothing read; a blank line reads as an empty one.
  virtual bool ReadString(std::u16string& line);

  // Writes the text as it is: UTF-8 on a text stream, UTF-16LE units on a binary one.
  void WriteString(std::u16string_view text);
  // Writes bytes as they are.
  void Write(const void* bytes, std::size_t count);
  // Moves to the end of the file and returns its length in bytes.
  std::uint64_t SeekToEnd();

  // Writes the text and a line end: LF on a text stream, CR LF on a binary one.
  virtual void WriteLine(std::u16string text);
  // Writes the text and LF limited to the "ANSI" code page (windows-1252): a character the
  // code page lacks becomes "?". A text stream keeps such a line valid UTF-8; a binary
  // stream receives one byte per UTF-16 unit.
  virtual void WriteLineAnsi(std::u16string text);

 private:
  [[noreturn]] void Fail(const char* what) const;

  std::FILE* stream_ = nullptr;
  std::u16string path_;
  bool binary_ = false;
};
