#pragma once
// An in-memory serializer tree: the model's tests use it, and the session store builds
// its file format on it.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/NRSerializer.h"

// Raised for a missing section opened without create and for closing at the root.
class CNRSerializerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CNRMemorySerializer : public CNRSerializer {
 public:
  struct Value {
    std::u16string name;
    bool isInt = false;
    std::int32_t number = 0;
    std::u16string text;  // for secret values, the hidden form
    bool secret = false;
  };
  struct Section {
    std::u16string name;
    std::vector<std::unique_ptr<Section>> children;
    std::vector<Value> values;
    Section* parent = nullptr;
    Section* Child(const std::u16string& childName) const;
    Value* Find(const std::u16string& valueName);
  };

  CNRMemorySerializer();
  ~CNRMemorySerializer() override;

  std::vector<std::u16string> GetSectionNames() override;
  std::vector<std::u16string> GetValueNames() override;
  int SectionExists(std::u16string name) override;
  int ValueExists(std::u16string name) override;
  void OpenSection(std::u16string name, int create) override;
  void CloseSection() override;
  void DeleteSection(std::u16string name) override;
  void DeleteValue(std::u16string name) override;
  std::int32_t ReadInt(std::u16string name, std::int32_t defaultValue) override;
  std::u16string ReadString(std::u16string name, std::u16string defaultValue, int secret) override;
  void WriteInt(std::u16string name, std::int32_t value) override;
  void WriteString(std::u16string name, std::u16string value, int secret) override;

  Section& Root() { return *root_; }
  Section& Current() { return *current_; }
  void Rewind() { current_ = root_.get(); }  // back to the root

  // How secret texts are hidden and recovered; the default is a reversible scramble that
  // only keeps the clear text out of the tree. The session store installs real encryption.
  virtual std::u16string HideSecret(const std::u16string& clear) const;
  virtual std::u16string RevealSecret(const std::u16string& hidden) const;

 private:
  std::unique_ptr<Section> root_;
  Section* current_;
};
