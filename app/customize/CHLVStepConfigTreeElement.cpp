/*
 * Computes what a tree node shows and caches it in the element: text, check state, error code and
 * image. Refresh drives this, children before parent, because a parent's check state and error
 * code are built from its children's. Model objects supply names, selection and correctness, while
 * folders have only their children to go by. Asking a field element for its text is not a pure
 * read: it also applies the user's type mapping to the model field. Elements own their children
 * through unique_ptr but merely point at the parent and the model object.
 */
#include "app/customize/CHLVStepConfigTreeElement.h"

#include "app/resources/HLVResourceLibrary.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRFieldInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// kImages is indexed directly by element kind, so its rows must stay in the order of
// HLVElementKind, and a new kind needs a row at its own position.
struct KindImages {
  int normal, error, warning;
};

// Normal, error and warning image of each kind; kind 7 has the primary-key row apart.
constexpr KindImages kImages[] = {
    {0, 10, 20},  // invisible root
    {0, 10, 20},  // database
    {1, 11, 21},  // tables folder
    {2, 12, 22},  // table
    {3, 13, 23},  // fields folder
    {4, 14, 24},  // field
    {5, 15, 25},  // indexes folder
    {6, 16, 26},  // index
    {8, 18, 28},  // foreign keys folder
    {9, 19, 29},  // foreign key
    {30, 35, 34}, // views folder
    {33, 35, 34}, // view
};
constexpr KindImages kPrimaryKeyImages{7, 17, 27};

// Codes 1 to 100 are errors. Zero means correct, and the warnings are tested separately against
// nrteWarningFirst.
bool IsError(int code) { return code >= 1 && code <= 100; }

}  // namespace

CHLVStepConfigTreeElement::CHLVStepConfigTreeElement(int selectionNode) : m_bSelectionNode(selectionNode) {}

CHLVStepConfigTreeElement::~CHLVStepConfigTreeElement() = default;

// The returned pointer stays valid when m_Children grows, since the vector moves the unique_ptrs
// and not the elements. It dies with DeleteChildren or with this element.
CHLVStepConfigTreeElement* CHLVStepConfigTreeElement::AddChild(std::unique_ptr<CHLVStepConfigTreeElement> child) {
  child->m_pParent = this;
  m_Children.push_back(std::move(child));
  return m_Children.back().get();
}

// Depth first, this element before its children. A null item matches the first element not yet
// inserted in the control, so pass a real handle.
CHLVStepConfigTreeElement* CHLVStepConfigTreeElement::FindByItem(const void* item) {
  if (m_hItem == item) return this;
  for (auto& child : m_Children) {
    if (CHLVStepConfigTreeElement* found = child->FindByItem(item)) return found;
  }
  return nullptr;
}

// Same walk as FindByItem. Elements without an object hold null, so a null argument finds the
// first of those.
CHLVStepConfigTreeElement* CHLVStepConfigTreeElement::FindByObject(const CNRObjectInfo* object) {
  if (m_pObject == object) return this;
  for (auto& child : m_Children) {
    if (CHLVStepConfigTreeElement* found = child->FindByObject(object)) return found;
  }
  return nullptr;
}

void CHLVStepConfigTreeElement::DeleteChildren() { m_Children.clear(); }

std::u16string CHLVStepConfigTreeElement::GetText() {
  switch (m_nKind) {
    case kElementDatabase: return m_strText;
    case kElementTablesFolder: return HLVLoadString(kTextTablesFolder);
    case kElementFieldsFolder: return HLVLoadString(kTextFieldsFolder);
    case kElementIndexesFolder: return HLVLoadString(kTextIndexesFolder);
    case kElementForeignKeysFolder: return HLVLoadString(kTextForeignKeysFolder);
    case kElementViewsFolder: return HLVLoadString(kTextViewsFolder);
    case kElementTable: {
      if (!m_pObject) return {};
      auto* table = static_cast<CNRTableInfo*>(m_pObject);
      if (table->GetFilter()) return nr::Format(u"%s (%s)", table->GetName(), HLVLoadString(kTextFilterMark));
      return table->GetName();
    }
    // Writes to the model field as well as reading it, see RefreshFieldText.
    case kElementField: return m_pObject ? RefreshFieldText() : std::u16string();
    case kElementIndex:
    case kElementForeignKey:
    case kElementView: return m_pObject ? m_pObject->GetName() : std::u16string();
    default: return {};
  }
}

// Keeps the engine field in step with the user's mapping and gives "name (type)". The mapping
// is forgotten when the source database changed kind since the customization was stored.
std::u16string CHLVStepConfigTreeElement::RefreshFieldText() {
  auto* field = static_cast<CNRFieldInfo*>(m_pObject);
  const int source = m_nSourceDBType;
  field->SetDbTypeSrcCur(field->GetDBType());
  // An empty type name means the original type has not been recorded yet. It is saved now, before
  // the mapping below overwrites the SQL type, length and scale.
  if (field->GetTypeName().empty()) {
    field->SetTypeName(field->GetSQLType());
    if (field->HaveLength()) {
      field->SetLength(field->GetSQLLength());
      field->SetLengthMapped(field->GetSQLLength());
    }
    if (field->HaveScale()) {
      field->SetScale(field->GetSQLScale());
      field->SetScaleMapped(field->GetSQLScale());
    }
  }
  if (field->GetStoredDataType() == 0) field->SetStoredDataType(field->GetDataType());
  std::u16string mapped = field->GetTypeMapped();
  std::u16string shown = field->GetTypeMappedString();

  // Resets only when both kinds are known and differ. With a last kind of 1 and a source of 5 the
  // mapping is dropped. The last line of the method then stores 5, so the next refresh compares 5
  // with 5 and leaves new choices alone.
  if (field->GetDbTypeSrcLast() > 0 && source > 0 && field->GetDbTypeSrcLast() != source) {
    field->SetTypeName(field->GetSQLType());
    field->SetTypeMapped(u"");
    if (field->HaveLength()) field->SetLengthMapped(field->GetSQLLength());
    if (field->HaveScale()) field->SetScaleMapped(field->GetSQLScale());
    // Zero makes the next refresh take the data type from the field again.
    field->SetStoredDataType(0);
    field->SetCorrect(nrteCorrect);
    field->SetState(3);
    field->SetSelected(1);
    field->SetIndexOff(0);
    if (CNRTableInfo* table = field->GetTable()) {
      // Indexes that use this field get the same fresh state as the field, and other indexes of
      // the table are left alone.
      for (CNRIndexInfo* index : table->m_Indexes) {
        if (!index->GetIndexFieldByID(field->GetID())) continue;
        index->SetState(3);
        index->SetSelected(1);
        index->SetIndexOff(0);
      }
    }
    field->SetAutoIncrMapped(field->GetAutoIncrement());
    field->SetUnsignedMapped(field->GetUnsigned());
    // Feeding the SQL type in as the mapped type lets the block below run as usual. It copies back
    // the mapped length, scale and flags that were just set from the field's own values.
    mapped = field->GetSQLType();
    shown = field->GetSQLTypeString();
  }

  if (!mapped.empty()) {
    field->SetSQLType(mapped);
    if (field->HaveLength()) field->SetSQLLength(field->GetLengthMapped());
    if (field->HaveScale()) field->SetSQLScale(field->GetScaleMapped());
    field->SetAutoIncrement(field->GetAutoIncrMapped());
    field->SetUnsigned(field->GetUnsignedMapped());
  } else {
    // Without a mapping the field keeps its engine type, and that type is what the user sees.
    shown = field->GetSQLTypeString();
  }
  std::u16string text = nr::Format(u"%s (%s)", field->GetName(), shown);
  field->SetDbTypeSrcLast(source);
  return text;
}

// A childless element with an object reports that object's own selection. The others combine the
// cached states of their children, which must therefore be refreshed first. Children with
// kCheckNone have no say: selected, none, selected gives selected, while selected and unselected
// give mixed. A folder without children stays kCheckNone.
int CHLVStepConfigTreeElement::GetCheckState() {
  if (m_pObject && m_Children.empty()) return m_pObject->GetSelected() ? kCheckSelected : kCheckUnselected;
  int state = kCheckNone;
  for (auto& child : m_Children) {
    const int next = child->m_nCheckState;
    if (next == kCheckNone) continue;
    if (state == kCheckNone) {
      state = next;
    } else if ((state == kCheckSelected && (next == kCheckUnselected || next == kCheckMixed)) ||
               (state == kCheckUnselected && (next == kCheckSelected || next == kCheckMixed))) {
      return kCheckMixed;
    }
  }
  return state;
}

// The object's own error wins at once. Otherwise the code may become a missing-key warning, and
// with recursive set the children can raise it further.
int CHLVStepConfigTreeElement::GetErrorCode(int recursive) {
  if (m_bSelectionNode) return 0;
  int code = 0;
  if (m_pObject) {
    code = m_pObject->GetCorrect();
    if (IsError(code)) return code;
  }
  if (m_nKind == kElementTable && m_pObject) {
    auto* table = static_cast<CNRTableInfo*>(m_pObject);
    CNRIndexInfo* key = table->GetPrimaryKeyIndex();
    // A unique index stands in for a missing primary key. The warning is given when the chosen key
    // is absent or not selected, for a selected table whose database version does not mention
    // azure.
    if (!key) key = table->GetUniqueIndex();
    CNRDatabaseInfo* database = table->GetDatabase();
    const bool azure = database && nr::ToLower(database->GetVersion()).find(u"azure") != std::u16string::npos;
    if ((!key || !key->GetSelected()) && table->GetSelected() && !azure) code = nrteWarning109;
  }
  if (recursive) {
    for (auto& child : m_Children) {
      const int childCode = child->GetErrorCode(1);
      // An unselected child counts only if its code says that a required field was left out.
      if (child->m_nCheckState == kCheckUnselected) {
        if (childCode == nrteRequiredFieldNotSelected) code = nrteWarning102;
      } else if (IsError(childCode)) {
        // 2 is itself within the error range, so each ancestor asked recursively reports an error
        // as well, provided the child on the path is not unselected.
        return 2;
      } else if (childCode >= nrteWarningFirst && code == 0) {
        // A child's warning fills in only where there is no code yet: a table already at
        // nrteWarning109 keeps it.
        code = nrteWarning102;
      }
    }
  }
  return code;
}

int CHLVStepConfigTreeElement::GetImageIndex() {
  if (m_nKind < 0 || m_nKind > kElementView) return 0;
  KindImages images = kImages[m_nKind];
  if (m_nKind == kElementIndex && m_pObject && static_cast<CNRIndexInfo*>(m_pObject)->GetPrimaryKey()) {
    images = kPrimaryKeyImages;
  }
  // Reads the cached code, so m_nErrorCode has to be set before the image is chosen.
  if (m_nErrorCode == 0) return images.normal;
  return m_nErrorCode >= nrteWarningFirst ? images.warning : images.error;
}

// Without recursive, only database, tables folder and views folder children are refreshed. Other
// children, such as tables, keep their cached values, and the folder above them is computed from
// those.
void CHLVStepConfigTreeElement::Refresh(int recursive) {
  for (auto& child : m_Children) {
    if (recursive) {
      child->Refresh(1);
    } else if (child->m_nKind == kElementDatabase || child->m_nKind == kElementTablesFolder ||
               child->m_nKind == kElementViewsFolder) {
      child->Refresh(0);
    }
  }
  const std::u16string oldText = m_strText;
  const int oldCheck = m_nCheckState, oldImage = m_nImage, oldCode = m_nErrorCode;
  m_strText = GetText();
  m_nCheckState = GetCheckState();
  m_nErrorCode = GetErrorCode(1);
  m_nImage = GetImageIndex();
  // The mark is only ever set here. Whoever copies the values into the tree has to clear it.
  if (m_strText != oldText || m_nCheckState != oldCheck || m_nImage != oldImage || m_nErrorCode != oldCode) {
    m_bChanged = 1;
  }
}
