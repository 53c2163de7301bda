/*
 * Moves connection data between the engine panels and the shared settings, and turns the two
 * connections into the structures a copy works with. Loading hands the stored connection to the
 * panels, saving replaces it with what the selected panel holds, and validation then works on that
 * stored connection, so saving has to come first. The source must be validated before the
 * destination, whose target structure is converted from the stored source structure. Stored
 * structures are replaced late, so a cancelled or failed read leaves the earlier ones in place.
 */
#include "app/ui/CHLVStepSource.h"

#include <QComboBox>
#include <memory>

#include "app/settings/HLVSettings.h"
#include "app/ui/CHLVConnection.h"
#include "app/ui/CWaitDlg.h"
#include "app/ui/HLVResources.h"
#include "core/convert/NRCoreConvert.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreInfo.h"
#include "engines/NRDatabaseConnection.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"
#include "platform/ui/MessageBox.h"

std::u16string g_strSourceDBMSVersion;
std::u16string g_strDestinationDBMSVersion;

namespace {

// Built at the first call, so a selection can be installed at any time without depending on the
// order of static initialization. It starts empty, which the source page takes as IDOK.
CHLVStepSource::TableSelection& Selection() {
  static CHLVStepSource::TableSelection selection;
  return selection;
}

void Warn(std::uint32_t textId) {
  nr::ShowMessageBox(hlv::LoadString(textId), hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconWarning);
}

}  // namespace

// ---- the shared part

CHLVStepConnectionPage::CHLVStepConnectionPage(CHLVSettings* settings, unsigned templateId, int role,
                                               QWidget* parentWnd)
    : CHLVWizardStep(settings, templateId, parentWnd), m_nRole(role) {}

QRect CHLVStepConnectionPage::PanelArea() const {
  // Below the engine list; on the source page it ends above the check box underneath, which
  // keeps its place when the page is taller than its template.
  QRect area = rect();
  area.setTop(32);
  const QWidget* box = m_nRole == 0 ? GetDlgItem(2842) : nullptr;
  // With the box's top at 300 the panels end at 296. Without a box, 8 pixels stay free at the
  // bottom of the page.
  area.setBottom(box ? box->geometry().top() - 4 : area.bottom() - 8);
  return area;
}

bool CHLVStepConnectionPage::OnInitDialog() {
  // The order of these calls is the order of the engine list; LoadData uses positions 0 and 1 as
  // its defaults.
  AddConnectionPanel(new CHLVConnectionDB2(m_nRole, this), PanelArea(), 6396, 5071);
  AddConnectionPanel(new CHLVConnectionMSSQL(m_nRole, this), PanelArea(), 1250, 5008);
  AddConnectionPanel(new CHLVConnectionMSSQLAzure(m_nRole, this), PanelArea(), 6407, 5031);
  return true;
}

void CHLVStepConnectionPage::resizeEvent(QResizeEvent* event) {
  // The panels are in no layout, so each one is resized by hand, hidden ones included. Before they
  // are created the loop has nothing to do.
  for (CHLVConnection* panel : m_panels) panel->setGeometry(PanelArea());
  CHLVWizardStep::resizeEvent(event);
}

void CHLVStepConnectionPage::AddConnectionPanel(CHLVConnection* panel, const QRect& area, unsigned templateId,
                                                unsigned textId) {
  panel->Create(templateId, this);
  // Size limits left from building the panel would keep setGeometry from giving it the whole area.
  panel->setMinimumSize(0, 0);
  panel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  panel->setGeometry(area);
  m_panels.push_back(panel);
  // The kind travels as the entry's data, so later lookups do not depend on the text or position
  // of an entry.
  Item<QComboBox>(EngineCombo())->addItem(hlv::LoadQString(textId), panel->GetDBType());
}

int CHLVStepConnectionPage::FindEntryByKind(int kind) const {
  const int found = Item<QComboBox>(EngineCombo())->findData(kind);
  // An unknown kind falls back to the first entry instead of leaving the list without a selection.
  return found < 0 ? 0 : found;
}

void CHLVStepConnectionPage::ShowPanel(int kind) {
  for (CHLVConnection* panel : m_panels) panel->setVisible(panel->GetDBType() == kind);
}

CHLVConnection* CHLVStepConnectionPage::Panel(int kind) const {
  for (CHLVConnection* panel : m_panels) {
    if (panel->GetDBType() == kind) return panel;
  }
  return nullptr;
}

int CHLVStepConnectionPage::SelectedKind() const {
  // With no current entry the data is invalid and converts to 0, the value Validate treats as no
  // engine.
  return Item<QComboBox>(EngineCombo())->currentData().toInt();
}

void CHLVStepConnectionPage::OnKindChanged() { ShowPanel(SelectedKind()); }

bool CHLVStepConnectionPage::OnCommand(int id, int code) {
  if (id == EngineCombo() && code == kNotifySelChange) {
    OnKindChanged();
    return true;
  }
  return CHLVWizardStep::OnCommand(id, code);
}

// Returns a reference to the settings' own pointer, so that SaveData can replace the connection in
// place for either role.
CNRDatabaseConnectionInfo*& CHLVStepConnectionPage::PageInfo() {
  return m_nRole == 0 ? m_pSettings->m_pSourceConnectionInfo : m_pSettings->m_pDestinationConnectionInfo;
}

void CHLVStepConnectionPage::LoadData() {
  auto* combo = Item<QComboBox>(EngineCombo());
  int index = 0;
  int kind = combo->itemData(0).toInt();
  if (m_nRole == 1) {
    // A new destination defaults to the engine the source does not use.
    CNRDatabaseConnectionInfo* source = m_pSettings->m_pSourceConnectionInfo;
    // If the source uses the kind of entry 0, the destination starts at entry 1; otherwise it
    // stays at entry 0. A stored destination connection overrides this below.
    if (source && combo->count() > 1 && kind == source->GetDBType()) {
      index = 1;
      kind = combo->itemData(1).toInt();
    }
  }
  if (CNRDatabaseConnectionInfo* info = PageInfo()) {
    kind = info->GetDBType();
    index = FindEntryByKind(kind);
  }
  for (CHLVConnection* panel : m_panels) panel->SetConnectionInfo(PageInfo());
  combo->setCurrentIndex(index);
  ShowPanel(kind);
}

void CHLVStepConnectionPage::SaveData() {
  CNRDatabaseConnectionInfo*& info = PageInfo();
  delete info;
  // Cleared right after the delete, so that no dangling pointer stays in the settings when no
  // panel matches the selected kind.
  info = nullptr;
  if (CHLVConnection* panel = Panel(SelectedKind())) info = panel->GetConnectionInfo();
}

bool CHLVStepConnectionPage::CheckPanels(CNRDatabaseConnectionInfo* info, bool showErrors) {
  for (CHLVConnection* panel : m_panels) {
    // Panels are picked by the connection's kind, not by what is visible. A kind without a panel
    // passes the check.
    if (panel->GetDBType() == info->GetDBType() && !panel->CheckConnection(info, showErrors ? 1 : 0)) return false;
  }
  return true;
}

std::u16string CHLVStepConnectionPage::ReadServerVersion(CNRDatabaseConnectionInfo* info) {
  std::u16string version;
  try {
    hlv::RunWithWait(this, [&] {
      // The connection lives only inside the lambda and is released before the wait ends. The
      // version is written by reference, so the lambda must finish before RunWithWait returns.
      std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(info));
      if (connection) version = connection->GetDBMSVersion();
    });
  } catch (...) {
    version.clear();  // the version only informs; a failure leaves it unknown
  }
  return version;
}

// ---- the source page

void CHLVStepSource::SetTableSelection(TableSelection selection) { Selection() = std::move(selection); }

CHLVStepSource::CHLVStepSource(CHLVSettings* settings, QWidget* parentWnd)
    : CHLVStepConnectionPage(settings, 400, 0, parentWnd) {}

QString CHLVStepSource::GetTitle() { return hlv::LoadQString(4650); }

void CHLVStepSource::GetHeaderTextIDs(int& titleId, int& subtitleId) {
  titleId = 3515;
  subtitleId = 3514;
}

// Checks the connection, settles which tables to read, reads the structure and stores a copy.
// False leaves the stored source structure as it was.
bool CHLVStepSource::Validate(bool showErrors) {
  CNRDatabaseConnectionInfo* info = m_pSettings->m_pSourceConnectionInfo;
  if (!info || info->GetDBType() == 0) {
    Warn(4103);
    return false;
  }
  if (!CheckPanels(info, showErrors)) return false;

  CNRCoreInfo service(this);
  CWaitDlg wait(this);
  CNRDatabaseInfo* target = m_pSettings->m_pTargetStructure;
  // The flag says that the target already holds a choice of tables, so the user is not asked
  // again.
  if (target && target->GetHandleSelectedObjects()) {
    info->SetSelectedTables(target, 1);
  } else {
    CWaitDlg namesWait(this);
    // This read supplies the names to choose from and passes 1 as its last argument; the read of
    // the chosen tables below passes 0.
    CNRDatabaseInfo* names = service.GetDatabaseStructure(info, showErrors ? 1 : 0, 0, &namesWait, 1);
    const int chosen = Selection() ? Selection()(this, info, names, target) : IDOK;
    if (chosen != IDOK) {
      // Any result but IDOK ends the validation before the table selection or a stored structure
      // is changed.
      CheckItem(2842, false);
      return false;
    }
    info->SetSelectedTables(names, 1);
  }

  CNRDatabaseInfo* structure = service.GetDatabaseStructure(info, showErrors ? 1 : 0, 0, &wait, 0);
  CNRDatabaseInfo* previous = m_pSettings->m_pSourceStructure;
  // Filters carry over only when the table counts agree: 12 against 12 is matched name by name, 12
  // against 11 drops them all. A name without a match is skipped.
  if (previous && structure && previous->GetTableCount() == structure->GetTableCount()) {
    // Row filters set on the tables before carry over to the tables read afresh.
    for (CNRTableInfo* old : previous->m_Tables) {
      if (!old || !old->GetFilter()) continue;
      if (CNRTableInfo* fresh = structure->GetTableBySrcName(old->GetSrcName())) fresh->SetFilter(old->GetFilter());
    }
  }
  if (!structure) return false;
  structure->RetrieveIDs();
  // The old structure may go only now, because the filter loop above still reads it through
  // previous. The settings keep a clone of their own, which the next validation deletes in turn.
  delete m_pSettings->m_pSourceStructure;
  m_pSettings->m_pSourceStructure = static_cast<CNRDatabaseInfo*>(structure->Clone(0));
  if (structure->GetDBType() != dbAccess) g_strSourceDBMSVersion = ReadServerVersion(info);
  return true;
}

// ---- the destination page

CHLVStepDestination::CHLVStepDestination(CHLVSettings* settings, QWidget* parentWnd)
    : CHLVStepConnectionPage(settings, 450, 1, parentWnd) {}

QString CHLVStepDestination::GetTitle() { return hlv::LoadQString(4700); }

void CHLVStepDestination::GetHeaderTextIDs(int& titleId, int& subtitleId) {
  titleId = 3507;
  subtitleId = 3506;
}

bool CHLVStepDestination::Validate(bool showErrors) {
  CNRDatabaseConnectionInfo* info = m_pSettings->m_pDestinationConnectionInfo;
  if (!info || info->GetDBType() == 0) {
    Warn(4104);
    return false;
  }
  if (!CheckPanels(info, showErrors)) return false;

  CNRDatabaseInfo* oldTarget = m_pSettings->m_pTargetStructure;
  // The tables come from the previous target here, so this must happen before the read and before
  // that target is deleted.
  if (oldTarget && oldTarget->GetHandleSelectedObjects()) info->SetSelectedTables(oldTarget, 0);

  CNRCoreInfo service(this);
  CWaitDlg wait(this);
  CNRDatabaseInfo* structure =
      service.GetDatabaseStructure(info, showErrors ? 1 : 0, 0, &wait, m_pSettings->m_bSkipReadDestStructure);
  if (!structure) return false;
  structure->RetrieveIDs();
  std::u16string version = structure->GetVersion();
  // The server is asked only if the structure came without a version, which saves a second
  // connection.
  if (version.empty() && structure->GetDBType() != dbAccess) {
    version = ReadServerVersion(info);
    g_strDestinationDBMSVersion = version;
  }
  structure->SetVersion(version);

  std::unique_ptr<CNRDatabaseInfo> target;
  try {
    // Needs the structure stored by the source page. An exception and a null result are handled
    // alike: the page returns false and the old target stays.
    target.reset(CNRCoreConvertDatabase::Convert(m_pSettings->m_pSourceStructure, structure));
  } catch (...) {
    target.reset();  // no source structure yet: nothing to convert
  }
  if (!target) return false;
  // Settings made on the old target fit only the same engine kind; after a change of kind the new
  // target keeps what the conversion gave it.
  if (oldTarget && oldTarget->GetDBType() == target->GetDBType()) {
    CNRDatabaseConnectionInfo* source = m_pSettings->m_pSourceConnectionInfo;
    target->Configure(oldTarget, source ? source->GetDBType() : target->GetDBType());
  }
  // Deleted after Configure, which still reads the old target. From release() on, the settings own
  // the new one.
  delete m_pSettings->m_pTargetStructure;
  m_pSettings->m_pTargetStructure = target.release();
  delete m_pSettings->m_pDestinationStructure;
  m_pSettings->m_pDestinationStructure = static_cast<CNRDatabaseInfo*>(structure->Clone(0));
  // The new target replaces the old object, so the directory has to be handed over again each
  // time.
  m_pSettings->m_pTargetStructure->SetDiffDirectory(m_pSettings->m_strDiffDirectory);
  return true;
}
