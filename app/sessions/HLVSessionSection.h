#pragma once
// The tree of one stored session: named sections holding named text values, and its text
// form. A section is written as "<name>", one "<name>text</name>" line per value, its child
// sections, then "</name>"; nothing is indented.
//
// Reading is forgiving in the ways stored files rely on: a closing line closes the open
// section whatever name it carries, the end of the file closes every open section, and a
// value name may repeat (the first one counts). A line with neither "<" nor ">" (an empty
// line too) makes the file malformed.
//
// A value text may hold any character: CR, LF and the escape unit (U+001B), which would cut
// or change a line, are written as the escape unit followed by 'r', 'n' or 'e'. Files of
// earlier versions never hold the escape unit, so they read as before.

#include <memory>
#include <string>
#include <vector>

class CHLVStdioFile;

class CHLVSessionValue {
 public:
  CHLVSessionValue(std::u16string name, std::u16string text) : m_strName(std::move(name)), m_strText(std::move(text)) {}
  virtual ~CHLVSessionValue() = default;

  std::u16string m_strName;
  std::u16string m_strText;
};

class CHLVSessionSection {
 public:
  // How much of a file a read takes in.
  enum class ReadMode {
    Full,
    Header,   // only the values before the first child section or closing line
    Summary,  // everything up to the root's child named "Structure" (any letter case)
  };

  explicit CHLVSessionSection(std::u16string name, CHLVSessionSection* parent = nullptr)
      : m_strName(std::move(name)), m_pParent(parent) {}
  virtual ~CHLVSessionSection();
  CHLVSessionSection(const CHLVSessionSection&) = delete;
  CHLVSessionSection& operator=(const CHLVSessionSection&) = delete;

  const std::u16string& GetName() const { return m_strName; }
  CHLVSessionSection* GetParent() const { return m_pParent; }
  const std::vector<std::unique_ptr<CHLVSessionSection>>& Children() const { return m_Children; }
  const std::vector<std::unique_ptr<CHLVSessionValue>>& Values() const { return m_Values; }

  CHLVSessionSection* FindChild(const std::u16string& name) const;  // the first of that name
  CHLVSessionValue* FindValue(const std::u16string& name) const;     // the first of that name
  CHLVSessionSection* AddChild(std::u16string name);                 // appended at the end
  void AddValue(std::u16string name, std::u16string text);           // appended, also when the name exists
  bool RemoveChild(const std::u16string& name);                      // the first of that name
  bool RemoveValue(const std::u16string& name);
  void RemoveChildren();
  void Clear();  // children and values

  // Empties the section and reads the lines that follow in the file into it (the opening line
  // has been read already). Throws CHLVSessionManagerException (3605) on a malformed line; the
  // section then keeps what was read before it.
  void ReadFrom(CHLVStdioFile& file, ReadMode mode = ReadMode::Full);
  // Writes the section with everything under it.
  void WriteTo(CHLVStdioFile& file) const;

  // Lists handed out by the serializer; refilled on every call.
  std::vector<std::u16string> m_SectionNames;
  std::vector<std::u16string> m_ValueNames;

 private:
  std::u16string m_strName;
  CHLVSessionSection* m_pParent;
  std::vector<std::unique_ptr<CHLVSessionSection>> m_Children;
  std::vector<std::unique_ptr<CHLVSessionValue>> m_Values;
};

// The stored form of a value text and back.
std::u16string HLVEncodeSessionText(std::u16string_view text);
std::u16string HLVDecodeSessionText(std::u16string_view stored);
