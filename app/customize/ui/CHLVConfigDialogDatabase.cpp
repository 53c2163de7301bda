/*
 * Edits the options of the target database in place. SetObjects applies the defaults, prepares the
 * type mapping and fills the controls; after that OnCommand turns each user action into a change
 * of the model. Which options are visible, enabled and ticked is decided by rules outside the
 * pane, and ShowState copies their answer to the controls after a change. Only the two garbage
 * texts wait for Save; the other options are written at once.
 */
#include "app/customize/ui/CHLVConfigDialogDatabase.h"

#include <QComboBox>
#include <QSlider>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/HLVDatabaseOptions.h"
#include "app/customize/ui/CHLVConfigPanes.h"
#include "app/ui/CHLVStepSource.h"
#include "app/ui/CWaitDlg.h"
#include "app/ui/HLVResources.h"
#include "core/typemap/NRCoreFieldTypeMapping.h"
#include "model/NRDatabaseInfo.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr std::uint32_t kTextNamesLeft = 4163;

// Runs during static initialization and registers a factory for the database kind. The variable
// exists only to make that call happen.
const bool g_registered = HLVRegisterConfigPane(kElementDatabase, [] { return std::make_unique<CHLVConfigDialogDatabase>(); });

int Ticked(CHLVDialog& pane, int id) { return pane.IsItemChecked(id) ? 1 : 0; }

}  // namespace

CHLVConfigDialogDatabase::CHLVConfigDialogDatabase() : CHLVConfigDialog(1550) { SetApplyOnReturn(true); }

CHLVConfigDialogDatabase::~CHLVConfigDialogDatabase() = default;

bool CHLVConfigDialogDatabase::OnInitDialog() {
  // The ranges have to be set before SetObjects fills in values, because a slider clamps each
  // value to its current range.
  if (auto* slider = Item<QSlider>(kDbMaxQuant)) {
    slider->setRange(1, 10000);
    slider->setSingleStep(1);
    slider->setPageStep(1);
  }
  if (auto* slider = Item<QSlider>(kDbThreads)) {
    slider->setRange(1, kHLVThreadBound);
    slider->setSingleStep(1);
    slider->setPageStep(1);
  }
  WatchKillFocus(kDbGarbageSymbols);
  WatchKillFocus(kDbGarbageReplace);
  return true;
}

CNRDatabaseInfo* CHLVConfigDialogDatabase::Database() const {
  // An object whose database type is 0 is treated like no object, so callers need only the one
  // null test before they use the result.
  CNRObjectInfo* object = GetObject();
  return object && object->GetDBType() != 0 ? static_cast<CNRDatabaseInfo*>(object) : nullptr;
}

void CHLVConfigDialogDatabase::SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source,
                                          CNRDatabaseInfo* destination) {
  CHLVConfigDialog::SetObjects(element, source, destination);
  CNRDatabaseInfo* db = Database();
  if (!db) return;
  // The guard lasts to the end of the method. Without it the slider and text changes below would
  // come back through OnCommand as user edits.
  FillGuard filling(*this);
  // The defaults change the database itself, so they must be in place before its values are read
  // into the controls.
  HLVApplyDatabasePaneDefaults(*db, source, destination);
  const int destinationKind = destination ? destination->GetDBType() : 0;
  const int sourceKind = source ? source->GetDBType() : 0;
  m_bQuantOffered = HLVOffersQuant(sourceKind) ? 1 : 0;
  // The mapping is costly state kept between elements: it is built on first use and stays while
  // the destination kind is the same.
  if (!m_pTypeMapping || (m_nTypeMappingKind != destinationKind && m_nTypeMappingKind != 0)) {
    m_pTypeMapping = HLVMakeFieldTypeMapping(destinationKind, g_strDestinationDBMSVersion);
  }
  // FillTypeList reads this kind, and ShowState reads the remap flag that FillTypeList sets, so
  // the three steps must stay in this order.
  m_nTypeMappingKind = destinationKind;
  FillTypeList();
  if (auto* slider = Item<QSlider>(kDbMaxQuant)) slider->setValue(db->GetMaxQuant());
  if (auto* slider = Item<QSlider>(kDbThreads)) slider->setValue(1);
  SetItemText(kDbMaxQuantText, hlv::ToQ(nr::Format(u"%d", db->GetMaxQuant())));
  SetItemText(kDbThreadsText, QStringLiteral("1"));
  SetItemText(kDbThreadsBound, hlv::ToQ(nr::Format(u"%d", kHLVThreadBound)));
  SetItemText(kDbGarbageSymbols, hlv::ToQ(db->GetGarbageSymbols()));
  SetItemText(kDbGarbageReplace, hlv::ToQ(db->GetGarbageReplace()));
  ShowState();
}

// Copies visibility, enabled state and ticks of every option control from the rules.
void CHLVConfigDialogDatabase::ShowState() {
  CNRDatabaseInfo* db = Database();
  if (!db) return;
  const int sourceKind = m_pSourceStructure ? m_pSourceStructure->GetDBType() : 0;
  const int destinationKind = m_pDestinationStructure ? m_pDestinationStructure->GetDBType() : 0;
  FillGuard filling(*this);
  // The rules return one state per control id. A negative tick value means that the control has no
  // tick to set, so only its visibility and enabled state are copied.
  for (const auto& [id, state] : HLVDatabasePaneState(*db, sourceKind, destinationKind, m_bRemapOffered)) {
    ShowItem(id, state.visible);
    EnableItem(id, state.enabled);
    if (state.checked >= 0) CheckItem(id, state.checked != 0);
  }
  const bool remap = m_bRemapOffered;
  ShowItem(kDbTypeTo, remap);
}

// Starts both lists again and decides whether remapping is offered at all. The target list stays
// empty and disabled until a source type is chosen.
void CHLVConfigDialogDatabase::FillTypeList() {
  auto* from = Item<QComboBox>(kDbTypeFrom);
  auto* to = Item<QComboBox>(kDbTypeTo);
  if (!from || !to) return;
  from->clear();
  to->clear();
  to->setEnabled(false);
  m_bRemapOffered = false;
  if (!m_pTypeMapping || m_nTypeMappingKind == 12) return;
  for (const std::u16string& name : HLVSortedTypeNames(*m_pTypeMapping)) from->addItem(hlv::ToQ(name));
  // A combo selects its first entry when it is filled. Resetting to -1 leaves no type chosen, so
  // the user has to pick one.
  from->setCurrentIndex(-1);
  m_bRemapOffered = from->count() > 0;
}

// Nothing here can be refused, so the result is always 1 and the tree selection may move on.
int CHLVConfigDialogDatabase::Apply(int interactive) {
  (void)interactive;
  if (m_bModified) Save();
  return 1;
}

void CHLVConfigDialogDatabase::Save() {
  CNRDatabaseInfo* db = Database();
  if (!db) return;
  db->SetGarbageSymbols(hlv::FromQ(ItemText(kDbGarbageSymbols)));
  db->SetGarbageReplace(hlv::FromQ(ItemText(kDbGarbageReplace)));
  NotifyObjectChanged();
}

// Edits only set the modified flag, slider and combo changes are written at once, and clicks go
// through the switch below. Anything else is left to the base class.
bool CHLVConfigDialogDatabase::OnCommand(int id, int code) {
  CNRDatabaseInfo* db = Database();
  // While the pane fills itself, changes must not reach the model: the slider being set to 1 in
  // SetObjects would otherwise overwrite the thread count.
  if (!db || IsFilling()) return CHLVConfigDialog::OnCommand(id, code);
  if (code == kNotifyEditChange && (id == kDbGarbageSymbols || id == kDbGarbageReplace)) {
    OnValueChanged();
    return true;
  }
  if (code == kNotifySelChange) {
    if (id == kDbTypeFrom) OnTypeFromChosen();
    if (id == kDbTypeTo) OnTypeToChosen();
    if (id == kDbMaxQuant) {
      const int value = Item<QSlider>(kDbMaxQuant)->value();
      SetItemText(kDbMaxQuantText, hlv::ToQ(nr::Format(u"%d", value)));
      db->SetMaxQuant(value);
    }
    if (id == kDbThreads) {
      auto* slider = Item<QSlider>(kDbThreads);
      if (slider->value() > kHLVThreadBound) slider->setValue(kHLVThreadBound);
      SetItemText(kDbThreadsText, hlv::ToQ(nr::Format(u"%d", slider->value())));
      db->SetThreadsCount(slider->value());
      // More than one thread excludes the quant option: with 3 threads it is cleared in the model
      // and its box is disabled. The box is disabled after ShowState, because ShowState sets the
      // enabled state from the rules and could undo it.
      if (slider->value() > 1) {
        db->SetQuant(0);
        ShowState();
        EnableItem(kDbQuant, false);
      }
    }
    return true;
  }
  if (code != kNotifyClicked) return CHLVConfigDialog::OnCommand(id, code);
  // The control has already changed when the click arrives, so this is the new state and not the
  // old one.
  const int value = Ticked(*this, id);
  switch (id) {
    case kDbOverwrite:
      HLVSetOverwriteDatabase(*db, value);
      ShowState();
      NotifyObjectChanged();
      return true;
    case kDbCloseConnections: db->SetCloseExistingConnections(value); return true;
    // Cases that end in break share the ShowState call after the switch, since one option can
    // change what the rules allow for others. Those that return do all their updating themselves.
    case kDbCreateLogs: HLVSetCreateLogs(*db, value); break;
    case kDbCreateDiff: db->SetCreateDiff(value); break;
    case kDbCreateUndiff: db->SetCreateUndiff(value); break;
    case kDbBulkInsert:
      db->SetBulkInsert(value);
      NotifyObjectChanged();
      return true;
    case kDbQuant:
      db->SetQuant(value);
      ShowState();
      NotifyObjectChanged();
      return true;
    case kDbBidirectional: HLVSetBidirectional(*db, value); break;
    case kDbCleanHistory: HLVSetCleanHistory(*db, value); break;
    case kDbOnlyMaster: db->SetUseTriggersOnlyMaster(value); break;
    case kDbCaseLower:
    case kDbCaseUpper:
    case kDbCaseWords: OnCaseClicked(id); return true;
    case kDbReplaceNames: OnReplaceNames(); return true;
    default: return CHLVConfigDialog::OnCommand(id, code);
  }
  ShowState();
  return true;
}

void CHLVConfigDialogDatabase::OnCaseClicked(int id) {
  CNRDatabaseInfo* db = Database();
  // The new mode follows from the box clicked and its new tick. ShowState then sets all the case
  // boxes from the stored mode, so they agree with each other.
  HLVSetCaseMode(*db, static_cast<std::int16_t>(HLVCaseModeForClick(id, IsItemChecked(id))));
  ShowState();
  NotifyObjectChanged();
}

void CHLVConfigDialogDatabase::OnReplaceNames() {
  CNRDatabaseInfo* db = Database();
  // The callback asks the user about one name at a time. It returns false unless the dialog is
  // closed with OK, and then leaves the proposal and the apply-to-all flag as they were. The call
  // returns the names that are left for the message below.
  const std::vector<std::u16string> left =
      HLVReplaceNameCharactersEverywhere(*db, [](const std::u16string& oldName, std::u16string& proposal, int& applyToAll) {
        CHLVEditNameDlg dialog(nullptr);
        dialog.SetNames(oldName, proposal);
        if (dialog.DoModal() != IDOK) return false;
        applyToAll = dialog.GetApplyToAll();
        proposal = dialog.GetName();
        return true;
      });
  NotifyObjectChanged();
  if (!left.empty()) {
    std::u16string list;
    // Each entry goes on a line of its own: A and B become a line break, A, a line break, B, which
    // is then put into the message text.
    for (const std::u16string& line : left) list += u"\n" + line;
    Warn(nr::Format(hlv::LoadString(kTextNamesLeft), list));
  }
}

void CHLVConfigDialogDatabase::OnTypeFromChosen() {
  auto* from = Item<QComboBox>(kDbTypeFrom);
  auto* to = Item<QComboBox>(kDbTypeTo);
  // The target list is emptied and locked first, so each early return below leaves no target from
  // the previous source type to choose.
  to->setEnabled(false);
  to->clear();
  if (!m_pTypeMapping || from->currentIndex() < 0) return;
  const auto names = m_pTypeMapping->LoadSafeMap(hlv::FromQ(from->currentText()));
  if (names.empty()) {
    nr::ShowMessageBox(u"No mapping options for the selected type", hlv::TitleAndVersion(), nr::kMbOk);
    return;
  }
  // Adding the first entry selects it. Without the guard that would arrive as a choice and remap
  // the fields before the user has picked a target.
  FillGuard filling(*this);
  for (const char16_t* name : names) to->addItem(hlv::ToQ(name));
  to->setCurrentIndex(-1);
  to->setEnabled(true);
}

void CHLVConfigDialogDatabase::OnTypeToChosen() {
  auto* from = Item<QComboBox>(kDbTypeFrom);
  auto* to = Item<QComboBox>(kDbTypeTo);
  // Both types must really be chosen. An index of -1 also occurs when a list is cleared or reset,
  // and must not start a remap.
  if (!m_pTypeMapping || from->currentIndex() < 0 || to->currentIndex() < 0) return;
  // Acts on the fields of the whole database, so the page is told once afterwards to recompute the
  // tree and the warnings.
  HLVRemapFieldTypes(*Database(), *m_pTypeMapping, hlv::FromQ(from->currentText()), hlv::FromQ(to->currentText()));
  NotifyObjectChanged();
}
