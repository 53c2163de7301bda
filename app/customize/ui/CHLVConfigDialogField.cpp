/*
 * Lets the user change one destination field's name, type, length and scale, and commits each
 * accepted edit to the field's mapped values. SetObjects binds a field and fills the controls;
 * afterwards OnCommand and OnItemKillFocus route what the user does to the method for that
 * control. An edit goes first to the type map and then through Commit, which copies the SQL values
 * to the mapped ones and notifies the page. A typed length takes two stages: LengthTyped looks at
 * each keystroke and raises m_bLengthPending, and ValidateLength settles it when the focus or the
 * selected element moves on.
 */
#include "app/customize/ui/CHLVConfigDialogField.h"

#include <QComboBox>
#include <QLineEdit>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/FieldOptionRules.h"
#include "app/customize/ui/CHLVConfigPanes.h"
#include "app/customize/ui/CHLVStepConfig.h"
#include "app/settings/HLVSettings.h"
#include "app/ui/CHLVCommonControls.h"
#include "app/ui/HLVResources.h"
#include "core/typemap/NRCoreFieldTypeMapping.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRFieldInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"
#include "model/NRVariant.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageBox.h"

using namespace field_option_rules;

namespace {
// The initializer runs with the program's other statics, so the pane is registered without a call
// from anywhere else; the constant just gives that call a place.
const bool registered = HLVRegisterConfigPane(kElementField, [] { return std::make_unique<CHLVConfigDialogField>(); });

// Runs a flag for the length of a scope (a message showing, a validation under way).
class FlagScope {
 public:
  // The flag goes to 0 at the end of the scope, not back to an earlier value, so an inner scope on
  // the same flag would clear it for the outer one. ValidateLength tests both flags before it
  // opens a scope.
  explicit FlagScope(int& flag) : flag_(flag) { flag_ = 1; }
  ~FlagScope() { flag_ = 0; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  // Held by reference, so the flag has to outlive the scope; the flags used here are members of
  // the pane.
  int& flag_;
};

QString Number(int value) { return QString::number(value); }
}  // namespace

CHLVConfigDialogField::CHLVConfigDialogField() : CHLVConfigDialog(1800) {}

// Null when the pane has no page, so callers test the result before they read or store a setting.
CHLVSettings* CHLVConfigDialogField::Settings() const {
  CHLVStepConfig* page = GetPage();
  return page ? page->Settings() : nullptr;
}

// Defined here because the header just forward-declares CNRCoreFieldTypeMapping, and unique_ptr
// can delete it only where the type is complete.
CHLVConfigDialogField::~CHLVConfigDialogField() = default;

// The cast gives null both when nothing is bound and when the bound object is not a field, so one
// test in the callers covers both.
CNRFieldInfo* CHLVConfigDialogField::Field() const { return dynamic_cast<CNRFieldInfo*>(GetObject()); }

CSeparatorComboBox* CHLVConfigDialogField::Types() const { return Item<CSeparatorComboBox>(kTypes); }

bool CHLVConfigDialogField::OnInitDialog() {
  // The type list draws its group lines: the template's plain combo gives way to one that can.
  if (QWidget* plain = GetDlgItem(kTypes)) {
    auto* types = new CSeparatorComboBox(this);
    types->setGeometry(plain->geometry());
    types->setEnabled(plain->isEnabled());
    MoveBuddies(plain, types);
    // The plain combo is deleted before the new one takes its name, so two children never carry
    // the id kTypes at once.
    delete plain;
    types->setObjectName(QString::number(kTypes));
    // Qt sends activated for a choice by the user and not for setCurrentIndex, so selecting an
    // entry from code does not start ChooseType.
    connect(types, &QComboBox::activated, this, [this] { OnCommand(kTypes, kNotifySelChange); });
  }
  // Without settings m_bSafeTypes keeps its default 0, and the list shows the full map.
  if (CHLVSettings* settings = Settings()) m_bSafeTypes = settings->m_bShowSafeTypes;
  CheckItem(kSafeTypes, m_bSafeTypes != 0);
  // The name and the length have a check that waits for the focus to leave; a scale is settled on
  // each keystroke and needs no watch.
  WatchKillFocus(kName);
  WatchKillFocus(kLength);
  return true;
}

// Keeps the map while the destination's kind stays the same, so moving between fields of one
// destination does not rebuild it. A null destination counts as kind 0 with an empty version. If
// no map could be made, the next call tries again.
void CHLVConfigDialogField::UseMappingFor(CNRDatabaseInfo* destination) {
  const int kind = destination ? destination->GetDBType() : 0;
  if (m_pTypeMapping && m_nTypeMappingKind == kind) return;
  m_pTypeMapping = NewTypeMapping(static_cast<DBTypes>(kind), destination ? destination->GetVersion() : std::u16string());
  m_nTypeMappingKind = kind;
}

// Binds the new element first and then looks back at the one being left, which m_pLastElement
// still names. An element that is not a usable field returns before the m_pLast members are set,
// so they go on naming the last field that was filled in completely.
void CHLVConfigDialogField::SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source,
                                       CNRDatabaseInfo* destination) {
  CHLVConfigDialog::SetObjects(element, source, destination);
  m_bInitialized = 0;
  m_nSourceDBType = source ? source->GetDBType() : 0;
  UseMappingFor(destination);

  // Leaving a field whose typed length is not valid yet: back to that field.
  if (m_pLastElement && m_pLastElement != element && m_bLengthPending) {
    auto* last = dynamic_cast<CNRFieldInfo*>(m_pLastElement->m_pObject);
    // The length box still holds the text typed for the field being left, since the fill comes
    // further down. The check therefore runs before the fill and gets that field as an argument;
    // Field() already gives the new one.
    if (last && !ValidateLength(last)) {
      CHLVStepConfigTreeElement* back = m_pLastElement;
      // With the flag down, the user can leave the field a second time without typing and is not
      // held there.
      m_bLengthPending = 0;
      if (CHLVStepConfig* page = GetPage()) page->SelectElement(back);
      // Selecting the element may already have bound this pane to it; the direct call covers the
      // case where it did not.
      if (m_pElement != back) SetObjects(back, m_pLastSourceStructure, m_pLastDestinationStructure);
      return;
    }
  }

  // While the guard stands, OnCommand passes notices on to the base class, so the texts set below
  // are not taken for edits.
  FillGuard filling(*this);
  CNRFieldInfo* field = Field();
  CNRTableInfo* table = field ? field->GetTable() : nullptr;
  if (!field || !table || field->GetDBType() == 0 || table->GetDBType() == 0) return;
  auto* names = Item<QComboBox>(kName);
  if (names) names->clear();
  if (CSeparatorComboBox* types = Types()) {
    types->clear();
    types->ClearSeparators();
  }
  // When the destination already has a table of this name, its field names become the entries, and
  // an existing column can be picked instead of typed.
  if (CNRTableInfo* existing = destination ? destination->GetTableByName(table->GetName()) : nullptr; existing && names) {
    for (CNRFieldInfo* other : existing->m_Fields)
      if (other) names->addItem(hlv::ToQ(other->GetName()));
  }
  // Set after the entries: the first item added to an empty QComboBox becomes current and would
  // replace the name.
  SetItemText(kName, hlv::ToQ(field->GetName()));
  SetItemText(kType, hlv::ToQ(field->GetTypeMapped().empty() ? field->GetSQLTypeString() : field->GetTypeMappedString()));
  const CNRVariant* value = field->HaveDefault() ? field->GetDefault() : nullptr;
  SetItemText(kDefault, value && value->GetWideString() ? hlv::ToQ(value->GetWideString()) : QString());
  SetItemText(kSourceName, hlv::ToQ(field->GetSrcName()));
  SetItemText(kSourceType, hlv::ToQ(field->GetSrcTypeString()));
  ShowItem(kAutoIncrement, field->GetAutoIncrement() != 0);

  const _FIELDTYPESMAP* row = nullptr;
  // An Excel destination gets no type choice: row stays null and the type list is disabled.
  if (m_pTypeMapping && m_nTypeMappingKind != dbExcel) {
    row = m_pTypeMapping->GetTypeFromMap(field->GetSQLType());
    FillTypes(field);
    const std::u16string mapped = field->GetTypeMapped();
    CSeparatorComboBox* types = Types();
    // The match ignores case and takes the first entry that begins with the mapped name, so list
    // order decides between names with the same beginning.
    const int found = mapped.empty() || !types ? -1 : types->findText(hlv::ToQ(mapped), Qt::MatchStartsWith);
    if (found >= 0) {
      types->setCurrentIndex(found);
      SetItemText(kLength, Number(field->GetLengthMapped()));
      SetItemText(kScale, Number(field->GetScaleMapped()));
      // Commit also sends the change notice, so binding a field whose mapped type is in the list
      // already notifies the page.
      if (CNRFieldInfo* shaped = m_pTypeMapping->CreateType(field->GetID(), mapped)) Commit(shaped);
    }
  } else {
    EnableItem(kTypes, false);
  }
  // row can be null here, for Excel, without a map or for a type the map does not have, so the
  // rule also gets the mapped state and the scale.
  const LengthControls controls = ControlsOnBinding(!field->GetTypeMapped().empty(), row, field->HaveScale() != 0);
  ShowLength(controls.showLength);
  ShowScale(controls.showScale);
  EnableItem(kLength, controls.lengthEnabled);

  m_pLastElement = element;
  m_pLastSourceStructure = source;
  m_pLastDestinationStructure = destination;
  m_bInitialized = 1;
}

// Fills the type list from the map (safe types only when asked); makes the field the map's edited one.
void CHLVConfigDialogField::FillTypes(CNRFieldInfo* field) {
  CSeparatorComboBox* types = Types();
  if (!types || !m_pTypeMapping) return;
  const CNRCoreFieldTypeMapping::NameList names =
      m_bSafeTypes ? m_pTypeMapping->LoadSafeMap(field) : m_pTypeMapping->LoadMap(field);
  types->clear();
  types->ClearSeparators();
  types->setEnabled(!names.empty());
  for (const char16_t* name : names) {
    if (nr::EqualsNoCase(name, CNRCoreFieldTypeMapping::kSeparator)) {
      // The line belongs to the entry added last, hence count - 1: after five entries it goes to
      // index 4. A separator ahead of the first entry has nothing to hang on and is dropped.
      if (types->count() > 0) types->AddSeparator(types->count() - 1);
    } else {
      types->addItem(hlv::ToQ(name));
    }
  }
  // Adding the first entry made it current; -1 leaves nothing chosen, and SetObjects then selects
  // the mapped type if it is listed.
  types->setCurrentIndex(-1);
}

void CHLVConfigDialogField::ShowLength(bool show) {
  ShowItem(kLengthLabel, show);
  ShowItem(kLength, show);
}

// The flag goes to the length check in ValidateLength, so a scale left in a hidden box can be told
// from one in use.
void CHLVConfigDialogField::ShowScale(bool show) {
  ShowItem(kScaleLabel, show);
  ShowItem(kScale, show);
  m_bScaleShown = show ? 1 : 0;
}

// Runs after Commit, because it reads the mapped values that Commit sets. The scale box is emptied
// unless the type has both a length and a scale.
void CHLVConfigDialogField::ShowMappedTexts(CNRFieldInfo* field) {
  FillGuard filling(*this);
  SetItemText(kType, hlv::ToQ(field->GetTypeMapped().empty() ? field->GetSQLTypeString() : field->GetTypeMappedString()));
  SetItemText(kLength, Number(field->GetLengthMapped()));
  SetItemText(kScale, field->HaveLength() && field->HaveScale() ? Number(field->GetScaleMapped()) : QString());
}

// Length and scale are copied just for types that have them; otherwise the mapped ones keep their
// earlier values. The name box is rewritten only while m_bNameEdited is down. Rename calls this
// with the flag still up, so the text being typed is not replaced under the cursor.
void CHLVConfigDialogField::Commit(CNRFieldInfo* f) {
  f->SetTypeMapped(f->GetSQLType());
  f->UpdateTypeMappedString();
  f->SetAutoIncrMapped(f->GetAutoIncrement());
  f->SetUnsignedMapped(f->GetUnsigned());
  if (f->HaveLength()) f->SetLengthMapped(f->GetSQLLength());
  if (f->HaveScale()) f->SetScaleMapped(f->GetSQLScale());
  if (!m_bNameEdited) {
    FillGuard filling(*this);
    SetItemText(kName, hlv::ToQ(f->GetName()));
  }
  NotifyObjectChanged();
}

bool CHLVConfigDialogField::OnCommand(int id, int code) {
  if (IsFilling()) return CHLVConfigDialog::OnCommand(id, code);
  switch (id) {
    case kName:
      if (code == kNotifyEditChange || code == kNotifySelChange) {
        // Stays up when Rename finds an empty name, which keeps Commit from refilling the box
        // while the user retypes it.
        m_bNameEdited = 1;
        Rename(false);
        return true;
      }
      break;
    case kTypes:
      if (code == kNotifySelChange) {
        ChooseType();
        return true;
      }
      break;
    case kLength:
      if (code == kNotifyEditChange) {
        LengthTyped();
        return true;
      }
      break;
    case kScale:
      if (code == kNotifyEditChange) {
        ScaleTyped();
        return true;
      }
      break;
    case kSafeTypes:
      if (code == kNotifyClicked) {
        ToggleSafeTypes();
        return true;
      }
      break;
    default:
      break;
  }
  return CHLVConfigDialog::OnCommand(id, code);
}

// An emptied length is not checked here. It stays pending, and SetObjects brings the user back to
// it when another element is selected.
void CHLVConfigDialogField::OnItemKillFocus(int id) {
  if (id == kName) {
    Rename(true);
  } else if (id == kLength && m_bLengthPending && !nr::Trim(hlv::FromQ(ItemText(kLength))).empty()) {
    if (CNRFieldInfo* field = Field()) ValidateLength(field);
  }
}

// Builds the chosen type in the map, asks about indexes, sets the boxes and passes length and
// scale to the map, and commits last. A return before that point commits nothing.
void CHLVConfigDialogField::ChooseType() {
  CSeparatorComboBox* types = Types();
  CNRFieldInfo* field = Field();
  if (!types || !field || !m_pTypeMapping || types->currentIndex() < 0 || types->currentText().isEmpty()) return;
  CNRFieldInfo* f = m_pTypeMapping->CreateType(field->GetID(), hlv::FromQ(types->currentText()));
  const _FIELDTYPESMAP* row = f ? m_pTypeMapping->GetTypeFromMap(f->GetSQLType()) : nullptr;
  if (!f || !row) return;
  if (m_bCheckIndexes && !CheckIndexes(field)) return;
  // Both texts are taken before UpdateLength and UpdateScale run, so the boxes start from the
  // values CreateType gave.
  const QString scale = f->HaveLength() && f->HaveScale() ? Number(f->GetScaleMapped()) : QString();
  const QString length = Number(f->GetLengthMapped());
  {
    FillGuard filling(*this);
    const LengthControls controls = ControlsOnTypeChoice(*row, f->HaveScale() != 0);
    EnableItem(kLength, true);
    ShowLength(controls.showLength);
    if (controls.showLength) {
      EnableItem(kLength, controls.lengthEnabled);
      SetItemText(kLength, length);
      SetItemText(kScale, scale);
      m_pTypeMapping->UpdateLength(hlv::FromQ(length));
    } else {
      m_pTypeMapping->GetErrors();
    }
    ShowScale(controls.showScale);
    // The two show flags are tested separately, so a type that shows a scale without a length
    // still gets both texts.
    if (controls.showScale) {
      SetItemText(kLength, length);
      SetItemText(kScale, scale);
      m_pTypeMapping->UpdateScale(hlv::FromQ(scale));
    } else {
      m_pTypeMapping->GetErrors();
    }
  }
  Commit(f);
  ShowMappedTexts(f);
}

// A type that cannot belong to an index takes the field's indexes out of the copy (asking first
// for a selected one); a type that can puts back the first index that was taken out.
bool CHLVConfigDialogField::CheckIndexes(CNRFieldInfo* field) {
  // True lets ChooseType go on, also when the table or the map row is missing; false tells it that
  // the choice was undone.
  CNRTableInfo* table = field->GetTable();
  const _FIELDTYPESMAP* row = m_pTypeMapping->GetTypeFromMap(field->GetSQLType());
  if (!table || !row) return true;
  for (CNRIndexInfo* index : table->m_Indexes) {
    // Matched by field ID, so a renamed field still finds its indexes.
    if (!index || !index->GetIndexFieldByID(field->GetID())) continue;
    if (row->nFlag2 == 0) {
      if (!index->GetSelected()) {
        index->SetState(3);
        index->SetSelected(0);
        index->SetIndexOff(1);
        continue;
      }
      const int answer = nr::ShowMessageBox(hlv::LoadString(kDropIndexesQuestion), hlv::TitleAndVersion(),
                                            nr::kMbYesNo | nr::kMbIconQuestion);
      if (answer == nr::kIdYes) {
        index->SetState(2);
        index->SetSelected(0);
        index->SetIndexOff(1);
        return true;
      }
      // Undo the choice: back to the type the field had.
      const std::u16string previous = field->GetTypeMapped().empty() ? field->GetTypeName() : field->GetTypeMapped();
      m_pTypeMapping->DeleteType(field->GetSQLType());
      if (CSeparatorComboBox* types = Types()) {
        FillGuard filling(*this);
        // If the list has no such entry the index becomes -1, and the ChooseType call below
        // returns at once.
        types->setCurrentIndex(types->findText(hlv::ToQ(previous), Qt::MatchStartsWith));
      }
      // With the flag down, the nested ChooseType skips this check; otherwise an earlier type
      // whose nFlag2 is 0 as well would bring the question up again. The false returned afterwards
      // stops the outer ChooseType before it commits the refused type.
      m_bCheckIndexes = 0;
      ChooseType();
      m_bCheckIndexes = 1;
      return false;
    }
    if (!index->GetSelected()) {
      index->SetState(3);
      index->SetSelected(1);
      index->SetIndexOff(0);
      return true;
    }
  }
  return true;
}

// Runs on each keystroke. A pending text just raises the flag, so a number can be typed digit by
// digit without a message; a zero or a length above the maximum warns and puts the mapped length
// back.
void CHLVConfigDialogField::LengthTyped() {
  CNRFieldInfo* field = Field();
  if (!field || !m_pTypeMapping) return;
  const std::u16string text = hlv::FromQ(ItemText(kLength));
  const TypedLength verdict = CheckTypedLength(text, m_pTypeMapping->GetTypeFromMap(field->GetSQLType()));
  if (verdict == TypedLength::Nothing) return;
  m_bLengthPending = 1;
  if (verdict == TypedLength::Pending) return;
  {
    // The message takes the focus from the length box, which can lead to ValidateLength; the flag
    // makes that call return at once.
    FlagScope message(m_bLengthMessage);
    Warn(hlv::LoadString(verdict == TypedLength::Zero ? kLengthZero : kLengthAboveMaximum));
  }
  if (verdict == TypedLength::AboveMaximum) m_pTypeMapping->GetErrors();
  FillGuard filling(*this);
  SetItemText(kLength, Number(field->GetLengthMapped()));
}

// False means the text cannot stand, and SetObjects then returns to the field. A call made during
// another validation or a length message returns true and changes nothing, so focus changes do not
// nest checks.
bool CHLVConfigDialogField::ValidateLength(CNRFieldInfo* field) {
  if (m_bValidating || m_bLengthMessage) return true;
  FlagScope validating(m_bValidating);
  const std::u16string length = hlv::FromQ(ItemText(kLength));
  // The namespace is needed: inside this class the bare name finds the member function.
  switch (field_option_rules::ValidateLength(length, hlv::FromQ(ItemText(kScale)), m_bScaleShown != 0)) {
    case LengthVerdict::Empty:
      return false;
    case LengthVerdict::NotAboveScale: {
      {
        FlagScope message(m_bLengthMessage);
        Warn(hlv::LoadString(kLengthNotAboveScale));
      }
      FillGuard filling(*this);
      SetItemText(kLength, Number(field->GetLengthMapped()));
      // Selected after the text is set, since setting the text of a line edit drops the selection;
      // the next key then replaces the whole number.
      if (auto* edit = Item<QLineEdit>(kLength)) {
        edit->selectAll();
        edit->setFocus();
      }
      m_bLengthPending = 0;
      return false;
    }
    case LengthVerdict::Accepted:
      break;
  }
  // The typed length reaches the field through the map, and Commit then copies it to the mapped
  // length. The other way round, the mapped length would stay one edit behind.
  if (m_pTypeMapping) m_pTypeMapping->UpdateLength(length);
  Commit(field);
  m_bLengthPending = 0;
  return true;
}

// Nothing is left pending for a scale: each keystroke is ignored, refused with the old scale put
// back, or committed.
void CHLVConfigDialogField::ScaleTyped() {
  CNRFieldInfo* field = Field();
  if (!field || !m_pTypeMapping) return;
  const std::u16string scale = hlv::FromQ(ItemText(kScale));
  const TypedScale verdict = CheckTypedScale(hlv::FromQ(ItemText(kLength)), scale);
  if (verdict == TypedScale::Nothing) return;
  if (verdict == TypedScale::Refused) {
    Warn(hlv::LoadString(kLengthNotAboveScale));
    FillGuard filling(*this);
    SetItemText(kScale, Number(field->GetScaleMapped()));  // this field's own scale
    return;
  }
  m_pTypeMapping->UpdateScale(scale);
  Commit(field);
}

// An empty name is passed over while typing, but on leaving it brings a warning and the focus
// back. A name that differs from those of its siblings is committed on the keystroke itself.
void CHLVConfigDialogField::Rename(bool leaving) {
  CNRFieldInfo* field = Field();
  if (!field) return;
  const std::u16string name = nr::Trim(hlv::FromQ(ItemText(kName)));
  if (leaving && name.empty()) {
    Warn(hlv::LoadString(kEmptyFieldName));
    if (QWidget* box = GetDlgItem(kName)) box->setFocus();
    return;
  }
  if (!m_bNameEdited || name.empty()) return;
  CHLVStepConfigTreeElement* folder = m_pElement ? m_pElement->m_pParent : nullptr;
  for (std::size_t i = 0; folder && i < folder->m_Children.size(); ++i) {
    CHLVStepConfigTreeElement* sibling = folder->m_Children[i].get();
    // The field's own element is skipped, or an unchanged name would count as a duplicate of
    // itself.
    if (sibling == m_pElement || !sibling->m_pObject) continue;
    if (nr::EqualsNoCase(sibling->m_pObject->GetName(), name)) {
      Warn(hlv::LoadString(kDuplicateFieldName));
      FillGuard filling(*this);
      if (auto* names = Item<QComboBox>(kName)) {
        // The entry found may merely begin with the name: for a field "id" it can be "id_old".
        // Setting the edit text afterwards puts the exact name in the box.
        const int entry = names->findText(hlv::ToQ(field->GetName()), Qt::MatchStartsWith);
        if (entry >= 0) names->setCurrentIndex(entry);
        names->setEditText(hlv::ToQ(field->GetName()));
      }
      m_bNameEdited = 0;
      return;
    }
  }
  field->SetName(name);
  Commit(field);
  m_bNameEdited = 0;
}

// The setting is stored before the field is tested, so the choice is kept even when no type list
// can be filled now.
void CHLVConfigDialogField::ToggleSafeTypes() {
  m_bSafeTypes = m_bSafeTypes ? 0 : 1;
  if (CHLVSettings* settings = Settings()) settings->m_bShowSafeTypes = m_bSafeTypes;
  CNRFieldInfo* field = Field();
  if (!field || !m_pTypeMapping || m_nTypeMappingKind == dbExcel) return;
  FillGuard filling(*this);
  const CNRCoreFieldTypeMapping::NameList names =
      m_bSafeTypes ? m_pTypeMapping->LoadSafeMap(field) : m_pTypeMapping->LoadMap(field);
  // The list is loaded once here just to see whether it is empty: FillTypes would clear and
  // disable the combo, while this leaves the present entries in place.
  if (!names.empty()) FillTypes(field);
}
