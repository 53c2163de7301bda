#pragma once
// A tree of named sections holding named integer and text values, through which every
// model object stores and reads itself. Names compare exactly.

#include <cstdint>
#include <string>
#include <vector>

class CNRSerializer {
 public:
  virtual ~CNRSerializer() = default;

  // Names of the child sections / values of the current section, in creation order.
  virtual std::vector<std::u16string> GetSectionNames() = 0;
  virtual std::vector<std::u16string> GetValueNames() = 0;
  virtual int SectionExists(std::u16string name) = 0;
  virtual int ValueExists(std::u16string name) = 0;
  // With create non-zero the child starts empty (an existing one is removed first and the new
  // one goes after the remaining children); without, a missing child is an error (throws).
  virtual void OpenSection(std::u16string name, int create) = 0;
  virtual void CloseSection() = 0;  // closing at the root is an error (throws)
  virtual void DeleteSection(std::u16string name) = 0;
  virtual void DeleteValue(std::u16string name) = 0;
  virtual std::int32_t ReadInt(std::u16string name, std::int32_t defaultValue) = 0;
  // With secret non-zero the stored form is the hidden one WriteString made; the clear text comes back.
  virtual std::u16string ReadString(std::u16string name, std::u16string defaultValue, int secret) = 0;
  virtual void WriteInt(std::u16string name, std::int32_t value) = 0;
  virtual void WriteString(std::u16string name, std::u16string value, int secret) = 0;
};
