#pragma once
// The foreign-key conversion that every pair shares: the key keeps its actions, the ID of the
// table it references and every column pair, carried by field ID.

#include <memory>

#include "model/NRForeignKeyInfo.h"

namespace nr_convert {

template <class Key, class Pair>
CNRForeignKeyInfo* ConvertForeignKey(CNRForeignKeyInfo* source) {
  auto key = std::make_unique<Key>();
  key->SetID(source->GetID());
  key->SetName(source->GetName());
  key->SetSrcName(source->GetSrcName());
  key->SetRefTableID(source->GetRefTableID());
  key->SetActionUpdate(source->GetActionUpdate());
  key->SetActionDelete(source->GetActionDelete());
  for (CNRForeignKeyFieldInfo* pair : source->m_ForeignKeyFields)
    key->m_ForeignKeyFields.Add(std::make_unique<Pair>(pair->GetFieldID(), pair->GetRefFieldID()));
  return key.release();
}

}  // namespace nr_convert
