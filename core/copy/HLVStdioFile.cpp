// The line-oriented text file: UTF-8 text streams and UTF-16LE binary streams.

#include "core/copy/HLVStdioFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "model/charsets/NRCharsets.h"
#include "platform/text/Text.h"

namespace {

// The windows-1252 byte of a UTF-16 unit, or "?" when the code page has none.
char AnsiByte(char16_t unit) {
  // Built once, on the first call. It has an entry for every possible char16_t, so the lookup
  // needs no range check.
  static const std::array<char, 65536> table = [] {
    std::array<char, 65536> bytes;
    bytes.fill('?');
    const CNRCharsetTable& codePage = GetAnsiCodePageTable();
    // Runs downwards so that the lowest byte wins when two bytes stand for the same character.
    for (int byte = 255; byte >= 0; --byte)
      if (codePage[byte] != 0 && codePage[byte] < 0x10000) bytes[codePage[byte]] = static_cast<char>(byte);
    // The loop skips zero entries as unassigned, so NUL has to be mapped to itself here or it
    // would become "?".
    bytes[0] = '\0';
    return bytes;
  }();
  return table[unit];
}

}  // namespace

std::u16string CHLVFileException::GetErrorText() const { return nr::FromUtf8(what()); }

CHLVStdioFile::~CHLVStdioFile() {
  if (stream_) std::fclose(stream_);
}

bool CHLVStdioFile::Open(std::u16string_view path, unsigned flags, CHLVFileException* error) {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  path_ = std::u16string(path);
  binary_ = (flags & typeBinary) != 0;

  int access = O_RDONLY;
  const char* mode = "rb";
  // modeReadWrite wins when modeWrite is set too; modeRead is zero and cannot be tested, so it is
  // what remains when neither is given.
  if (flags & modeReadWrite) {
    access = O_RDWR;
    mode = "r+b";
  } else if (flags & modeWrite) {
    access = O_WRONLY;
    mode = "wb";  // on a descriptor this never truncates; O_TRUNC below does
  }
  if (flags & modeCreate) {
    access |= O_CREAT;
    if (!(flags & modeNoTruncate)) access |= O_TRUNC;
  }
  const std::string name = nr::ToUtf8(path);
  const int descriptor = ::open(name.c_str(), access | O_CLOEXEC, 0666);
  if (descriptor >= 0) stream_ = ::fdopen(descriptor, mode);
  if (!stream_) {
    // Saved first because close may change errno. The descriptor is closed by hand only here: once
    // fdopen succeeds, the stream owns it.
    const int reason = errno;
    if (descriptor >= 0) ::close(descriptor);
    if (error) *error = CHLVFileException("Cannot open the file '" + name + "': " + std::strerror(reason));
    return false;
  }
  return true;
}

void CHLVStdioFile::Close() {
  if (!stream_) return;
  std::FILE* stream = stream_;
  // Cleared before fclose, which releases the stream even when it fails; otherwise the destructor
  // would close it a second time after the throw.
  stream_ = nullptr;
  if (std::fclose(stream) != 0) Fail("Cannot write the file");
}

void CHLVStdioFile::Fail(const char* what) const {
  throw CHLVFileException(std::string(what) + " '" + nr::ToUtf8(path_) + "': " + std::strerror(errno));
}

bool CHLVStdioFile::ReadString(std::u16string& line) {
  line.clear();
  if (!stream_) return false;
  // Tells a blank line from the end of the file, and lets a last line without LF still be
  // returned.
  bool any = false;
  if (binary_) {
    for (;;) {
      const int low = std::getc(stream_);
      if (low == EOF) break;
      const int high = std::getc(stream_);
      any = true;
      if (high == EOF) break;  // a stray last byte is dropped
      // The low byte comes first. Line ends are compared as whole units, so U+010A, stored as 0A
      // 01, does not end a line.
      const auto unit = static_cast<char16_t>(low | (high << 8));
      if (unit == u'\n') break;
      if (unit != u'\r') line += unit;
    }
  } else {
    std::string bytes;
    for (int byte; (byte = std::getc(stream_)) != EOF;) {
      any = true;
      if (byte == '\n') break;
      if (byte != '\r') bytes += static_cast<char>(byte);
    }
    // Decoded only when the line is complete, since one character may span several bytes; CR and
    // LF bytes never occur inside a multi-byte character.
    line = nr::FromUtf8(bytes);
  }
  // getc returns EOF for an error as well, so this check comes before a failure could pass for the
  // end of the file.
  if (std::ferror(stream_)) Fail("Cannot read the file");
  if (!any) return false;
  line = nr::Trim(line);
  return true;
}

void CHLVStdioFile::Write(const void* bytes, std::size_t count) {
  if (!stream_) Fail("The file is not open");
  // fwrite only fills the stream's buffer, so a full disk may not show until Close.
  if (count && std::fwrite(bytes, 1, count, stream_) != count) Fail("Cannot write the file");
}

void CHLVStdioFile::WriteString(std::u16string_view text) {
  if (binary_) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
      // Split by hand so that the byte order does not depend on the machine: U+20AC is written as
      // AC 20.
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    Write(bytes.data(), bytes.size());
  } else {
    const std::string bytes = nr::ToUtf8(text);
    Write(bytes.data(), bytes.size());
  }
}

std::uint64_t CHLVStdioFile::SeekToEnd() {
  if (!stream_) Fail("The file is not open");
  if (std::fseek(stream_, 0, SEEK_END) != 0) Fail("Cannot seek in the file");
  const long length = std::ftell(stream_);
  if (length < 0) Fail("Cannot seek in the file");
  return static_cast<std::uint64_t>(length);
}

void CHLVStdioFile::WriteLine(std::u16string text) {
  text += binary_ ? u"\r\n" : u"\n";
  WriteString(text);
}

void CHLVStdioFile::WriteLineAnsi(std::u16string text) {
  // Added before the mapping, which leaves LF unchanged; a binary stream thus gets a single 0A
  // byte here, not the CR LF of WriteLine.
  text += u'\n';
  std::string bytes(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = AnsiByte(text[i]);
  if (binary_) {
    Write(bytes.data(), bytes.size());
    return;
  }
  // A text stream is UTF-8: write the code page's characters, not its bytes.
  std::u16string limited;
  limited.reserve(text.size());
  const CNRCharsetTable& codePage = GetAnsiCodePageTable();
  // The cast matters where char is signed: byte 0x80 would otherwise be a negative index instead
  // of leading back to U+20AC.
  for (char byte : bytes) limited += static_cast<char16_t>(codePage[static_cast<unsigned char>(byte)]);
  WriteString(limited);
}
