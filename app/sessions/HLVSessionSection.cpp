/*
 * Keeps a session's tree in memory and reads and writes it as lines of text. Each section owns its
 * children and values and holds a plain pointer to its parent, which the reader uses to climb back
 * up. Value texts pass through the encoder on writing and the decoder on reading, whereas names go
 * out as they stand. ReadFrom expects the opening line to be consumed already, while WriteTo
 * writes it itself.
 */
#include "app/sessions/HLVSessionSection.h"

#include <algorithm>

#include "app/sessions/HLVSessionManager.h"
#include "core/copy/HLVStdioFile.h"
#include "platform/text/Text.h"

namespace {

constexpr char16_t kEscape = u'\x1B';

// Positions as signed numbers, -1 for "not found", so that the reading rules keep their
// arithmetic for lines that lack a mark.
using Pos = std::ptrdiff_t;

Pos Find(const std::u16string& line, char16_t c) {
  const auto at = line.find(c);
  return at == std::u16string::npos ? -1 : static_cast<Pos>(at);
}

Pos FindLast(const std::u16string& line, char16_t c) {
  const auto at = line.rfind(c);
  return at == std::u16string::npos ? -1 : static_cast<Pos>(at);
}

// count characters from start; empty for a negative count, a negative start counts from 0.
std::u16string Mid(const std::u16string& line, Pos start, Pos count) {
  if (start < 0) start = 0;
  // substr throws for a start beyond the end, so that case returns first; a count that is too
  // large is simply cut off there.
  if (count <= 0 || start >= static_cast<Pos>(line.size())) return {};
  return line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

}  // namespace

std::u16string HLVEncodeSessionText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n' || c == kEscape) {
      out += kEscape;
      // The escape unit itself is written as escape and 'e', so a text that already holds escape
      // and 'n' does not come back as a line feed.
      out += c == u'\r' ? u'r' : c == u'\n' ? u'n' : u'e';
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string HLVDecodeSessionText(std::u16string_view stored) {
  if (stored.find(kEscape) == std::u16string_view::npos) return std::u16string(stored);
  std::u16string out;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const char16_t next = i + 1 < stored.size() ? stored[i + 1] : u'\0';
    // An escape unit at the end, or before any other character, is no escape sequence and stays in
    // the text as it is.
    if (stored[i] == kEscape && (next == u'r' || next == u'n' || next == u'e')) {
      out += next == u'r' ? u'\r' : next == u'n' ? u'\n' : kEscape;
      ++i;
    } else {
      out += stored[i];
    }
  }
  return out;
}

// Names are compared exactly, letter case included, unlike the "Structure" test in ReadFrom.
CHLVSessionSection* CHLVSessionSection::FindChild(const std::u16string& name) const {
  for (const auto& child : m_Children)
    if (child->m_strName == name) return child.get();
  return nullptr;
}

CHLVSessionValue* CHLVSessionSection::FindValue(const std::u16string& name) const {
  for (const auto& value : m_Values)
    if (value->m_strName == name) return value.get();
  return nullptr;
}

CHLVSessionSection* CHLVSessionSection::AddChild(std::u16string name) {
  // The child keeps this section's address as its parent. That holds because sections can't be
  // copied and are held by pointer, so a growing list never moves them.
  m_Children.push_back(std::make_unique<CHLVSessionSection>(std::move(name), this));
  return m_Children.back().get();
}

void CHLVSessionSection::AddValue(std::u16string name, std::u16string text) {
  m_Values.push_back(std::make_unique<CHLVSessionValue>(std::move(name), std::move(text)));
}

// Frees the child with everything below it, so pointers into that subtree must not be used
// afterwards.
bool CHLVSessionSection::RemoveChild(const std::u16string& name) {
  const auto it = std::find_if(m_Children.begin(), m_Children.end(), [&](const auto& c) { return c->m_strName == name; });
  if (it == m_Children.end()) return false;
  m_Children.erase(it);
  return true;
}

bool CHLVSessionSection::RemoveValue(const std::u16string& name) {
  const auto it = std::find_if(m_Values.begin(), m_Values.end(), [&](const auto& v) { return v->m_strName == name; });
  if (it == m_Values.end()) return false;
  m_Values.erase(it);
  return true;
}

CHLVSessionSection::~CHLVSessionSection() { RemoveChildren(); }

// Frees the tree below without recursion: a file may nest sections deeper than any stack.
void CHLVSessionSection::RemoveChildren() {
  std::vector<std::unique_ptr<CHLVSessionSection>> pending = std::move(m_Children);
  m_Children.clear();
  while (!pending.empty()) {
    std::unique_ptr<CHLVSessionSection> section = std::move(pending.back());
    pending.pop_back();
    for (auto& child : section->m_Children) pending.push_back(std::move(child));
    section->m_Children.clear();
  }  // each section is freed with no children left
}

void CHLVSessionSection::Clear() {
  RemoveChildren();
  m_Values.clear();
}

// Reads without recursion, so that no nesting depth in a file can exhaust the stack.
void CHLVSessionSection::ReadFrom(CHLVStdioFile& file, ReadMode mode) {
  Clear();
  CHLVSessionSection* open = this;
  std::u16string line;
  while (file.ReadString(line)) {
    // The three marks decide what a line is. For "<Port>1433</Port>", b is 0, c is 5, d is 11 and
    // the last '<' is at 10, so the name is the 4 characters from 1 and the text the 4 characters
    // from 6.
    const Pos b = Find(line, u'<');
    const Pos c = Find(line, u'>');
    const Pos d = Find(line, u'/');
    if (b < 0 && c < 0) throw CHLVSessionManagerException::FromResource(3605);
    if (d == b + 1) {  // a closing line; its name is not compared
      // The section's own closing line ends the read and leaves the rest of the file unread.
      if (open == this || mode == ReadMode::Header) return;
      open = open->m_pParent;
      continue;
    }
    // Nothing follows the first '>', so this opens a section; an empty value such as "<A></A>" has
    // its first '>' earlier and is not mistaken for one.
    if (c == static_cast<Pos>(line.size()) - 1) {  // an opening line
      if (mode == ReadMode::Header) return;
      std::u16string name = Mid(line, b + 1, c - b - 1);
      // Tested only directly under the root, so a "Structure" deeper down is read; the tree gets
      // no child for the one that stops the read.
      if (mode == ReadMode::Summary && open == this && nr::EqualsNoCase(name, u"Structure")) return;
      open = open->AddChild(std::move(name));
      continue;
    }
    // Searching from the end lets a text hold '<' itself: "<A>x<y</A>" gives "x<y". Without a
    // second '<' the count is negative and the text reads as empty.
    const Pos lastLt = FindLast(line, u'<');
    open->AddValue(Mid(line, b + 1, c - b - 1), HLVDecodeSessionText(Mid(line, c + 1, lastLt - c - 1)));
  }
}

// Writes without recursion, as it reads.
void CHLVSessionSection::WriteTo(CHLVStdioFile& file) const {
  struct Open {
    const CHLVSessionSection* section;
    std::size_t nextChild;
  };
  std::vector<Open> open{{this, 0}};
  file.WriteLine(u"<" + m_strName + u">");
  auto writeValues = [&file](const CHLVSessionSection& section) {
    for (const auto& value : section.m_Values)
      file.WriteLine(u"<" + value->m_strName + u">" + HLVEncodeSessionText(value->m_strText) + u"</" +
                     value->m_strName + u">");
  };
  // Values go before the child sections; a Header read stops at the first child and would miss any
  // written later.
  writeValues(*this);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.nextChild < top.section->m_Children.size()) {
      // nextChild advances before push_back, which may move the vector's elements and leave top
      // dangling, so top is not used after that call.
      const CHLVSessionSection& child = *top.section->m_Children[top.nextChild++];
      file.WriteLine(u"<" + child.m_strName + u">");
      writeValues(child);
      open.push_back({&child, 0});
      continue;
    }
    file.WriteLine(u"</" + top.section->m_strName + u">");
    open.pop_back();
  }
}
