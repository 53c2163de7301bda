#pragma once
// Writing and reading a list of owned children as numbered sections of one section, and
// finding a child by a text. Shared by the table and the database descriptions.

#include <memory>
#include <string>
#include <string_view>

#include "model/NROwnedList.h"
#include "model/NRSerializer.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace nr_model {

// Opens `section` afresh and writes every child into its own section named by `itemFormat` with
// the child's number, counting from 1; `write` stores one child into the open section.
template <typename T, typename Write>
void WriteChildren(CNRSerializer* s, const char16_t* section, const char16_t* itemFormat,
                   const CNROwnedList<T>& children, Write write) {
  s->OpenSection(section, 1);
  int n = 0;
  for (T* child : children) {
    if (!child) continue;
    s->OpenSection(nr::Format(itemFormat, ++n), 1);
    write(child);
    s->CloseSection();
  }
  s->CloseSection();
}

// Reads every child section of `section` in the serializer's order: `create` makes the child
// (null skips it) and the child reads itself; appended to `children`.
template <typename T, typename Create>
void ReadChildren(CNRSerializer* s, CNRClassFactory* factory, const char16_t* section,
                  CNROwnedList<T>& children, Create create) {
  s->OpenSection(section, 0);
  for (const std::u16string& name : s->GetSectionNames()) {
    std::unique_ptr<T> child(create());
    if (!child) continue;
    s->OpenSection(name, 0);
    child->UnSerialize(s, factory);
    s->CloseSection();
    children.Add(std::move(child));
  }
  s->CloseSection();
}

// The first child whose text (given by `get`) equals `text`, without regard to case unless exact.
template <typename T, typename Get>
T* FindChild(const CNROwnedList<T>& children, std::u16string_view text, Get get, bool exact = false) {
  for (T* child : children) {
    if (!child) continue;
    std::u16string value = get(child);
    if (exact ? value == text : nr::EqualsNoCase(value, text)) return child;
  }
  return nullptr;
}

}  // namespace nr_model
