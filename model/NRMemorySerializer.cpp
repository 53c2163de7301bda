/*
 * Keeps a tree of named sections, each holding integer and text values, and a cursor that marks
 * the open section. OpenSection moves the cursor down, CloseSection moves it up, and reads,
 * writes, deletions and listings act on the section under the cursor alone. Each open therefore
 * needs its matching close, or later calls land in the wrong section. Secret texts pass through
 * HideSecret on the way in and RevealSecret on the way out.
 */
#include "model/NRMemorySerializer.h"

#include <algorithm>

#include "platform/text/Text.h"

CNRMemorySerializer::Section* CNRMemorySerializer::Section::Child(const std::u16string& childName) const {
  for (const auto& c : children)
    if (c->name == childName) return c.get();
  return nullptr;
}

CNRMemorySerializer::Value* CNRMemorySerializer::Section::Find(const std::u16string& valueName) {
  for (auto& v : values)
    if (v.name == valueName) return &v;
  return nullptr;
}

CNRMemorySerializer::CNRMemorySerializer() : root_(std::make_unique<Section>()), current_(root_.get()) {}
CNRMemorySerializer::~CNRMemorySerializer() = default;

std::vector<std::u16string> CNRMemorySerializer::GetSectionNames() {
  std::vector<std::u16string> names;
  for (const auto& c : current_->children) names.push_back(c->name);
  return names;
}

std::vector<std::u16string> CNRMemorySerializer::GetValueNames() {
  std::vector<std::u16string> names;
  for (const auto& v : current_->values) names.push_back(v.name);
  return names;
}

int CNRMemorySerializer::SectionExists(std::u16string name) { return current_->Child(name) ? 1 : 0; }
int CNRMemorySerializer::ValueExists(std::u16string name) { return current_->Find(name) ? 1 : 0; }

void CNRMemorySerializer::OpenSection(std::u16string name, int create) {
  if (create) {
    // Opening with create starts from an empty section: one of the same name goes first, with all
    // it contains, and the new one is added at the end. The deletion works on its own copy of the
    // name, which is still needed below.
    DeleteSection(name);
    auto child = std::make_unique<Section>();
    child->name = std::move(name);
    child->parent = current_;
    current_->children.push_back(std::move(child));
    // The cursor points at the section itself, which lives on the heap, so it stays valid when the
    // vector of children grows.
    current_ = current_->children.back().get();
    return;
  }
  Section* child = current_->Child(name);
  // The throw comes before the cursor moves, so the caller is still in the section it was in.
  if (!child) throw CNRSerializerError("missing section \"" + nr::ToUtf8(name) + "\"");
  current_ = child;
}

void CNRMemorySerializer::CloseSection() {
  if (!current_->parent) throw CNRSerializerError("section closed at the root");
  current_ = current_->parent;
}

void CNRMemorySerializer::DeleteSection(std::u16string name) {
  auto& children = current_->children;
  children.erase(std::remove_if(children.begin(), children.end(), [&](const auto& c) { return c->name == name; }),
                 children.end());
}

void CNRMemorySerializer::DeleteValue(std::u16string name) {
  auto& values = current_->values;
  values.erase(std::remove_if(values.begin(), values.end(), [&](const Value& v) { return v.name == name; }),
               values.end());
}

std::int32_t CNRMemorySerializer::ReadInt(std::u16string name, std::int32_t defaultValue) {
  const Value* v = current_->Find(name);
  if (!v) return defaultValue;
  if (v->isInt) return v->number;
  // A value written as text can still be read as a number; text that does not parse gives the
  // default, just like a missing value.
  auto parsed = nr::ParseInt(v->text);
  return parsed ? static_cast<std::int32_t>(*parsed) : defaultValue;
}

std::u16string CNRMemorySerializer::ReadString(std::u16string name, std::u16string defaultValue, int secret) {
  const Value* v = current_->Find(name);
  if (!v) return defaultValue;
  if (v->isInt) return nr::ToText(static_cast<std::int64_t>(v->number));
  // Clear text needs both the caller's flag and the value's own. A caller that does not ask for a
  // secret gets the hidden form.
  return secret && v->secret ? RevealSecret(v->text) : v->text;
}

void CNRMemorySerializer::WriteInt(std::u16string name, std::int32_t value) {
  Value* v = current_->Find(name);
  if (!v) {
    current_->values.push_back({});
    // The pointer is taken after push_back, since growing the vector moves the values. Overwriting
    // an existing value keeps its place in the order.
    v = &current_->values.back();
    v->name = std::move(name);
  }
  v->isInt = true;
  v->number = value;
  // Text and secret mark are reset so that nothing of an earlier string value survives the change
  // of kind.
  v->text.clear();
  v->secret = false;
}

void CNRMemorySerializer::WriteString(std::u16string name, std::u16string value, int secret) {
  Value* v = current_->Find(name);
  if (!v) {
    current_->values.push_back({});
    v = &current_->values.back();
    v->name = std::move(name);
  }
  v->isInt = false;
  v->number = 0;
  v->secret = secret != 0;
  v->text = secret ? HideSecret(value) : std::move(value);
}

std::u16string CNRMemorySerializer::HideSecret(const std::u16string& clear) const {
  std::u16string hidden = u"*";
  // XOR with the same constant undoes itself: "A" is 0x0041, is stored as 0x5A1B and comes back as
  // 0x0041. An empty text becomes "*" alone.
  for (char16_t c : clear) hidden.push_back(static_cast<char16_t>(c ^ 0x5A5A));
  return hidden;
}

std::u16string CNRMemorySerializer::RevealSecret(const std::u16string& hidden) const {
  std::u16string clear;
  // Starts at 1 to skip the leading "*". An override of HideSecret needs a matching override here,
  // because this loop undoes only the default form.
  for (std::size_t i = 1; i < hidden.size(); ++i) clear.push_back(static_cast<char16_t>(hidden[i] ^ 0x5A5A));
  return clear;
}
