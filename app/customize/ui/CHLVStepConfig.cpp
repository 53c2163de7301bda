/*
 * Runs the customization page on cloned structures, so edits reach the settings only through
 * SaveData. LoadData makes the clones and fills the tree from the target; selecting a node leads
 * to ShowPane, which hands the node to the pane registered for its kind. After a change the
 * elements are recomputed, then the tree items, then the warnings line. Panes, tree elements and
 * clones are tied by raw pointers, so the order in which they are replaced or destroyed matters.
 */
#include "app/customize/ui/CHLVStepConfig.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QResizeEvent>

#include "app/customize/ui/CHLVConfigDialog.h"
#include "app/customize/ui/CHLVConfigPanes.h"
#include "app/settings/HLVProduct.h"
#include "app/settings/HLVSettings.h"
#include "app/ui/HLVResources.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "platform/registry/Registry.h"
#include "platform/text/Format.h"

namespace {

// Null gives null. The cast relies on Clone(0) returning an object of the same class as its
// source.
template <class T>
std::unique_ptr<T> CloneOf(T* object) {
  return object ? std::unique_ptr<T>(static_cast<T*>(object->Clone(0))) : nullptr;
}

// A non-template overload wins over the template for connection infos, whose Clone takes no
// argument.
std::unique_ptr<CNRDatabaseConnectionInfo> CloneOf(CNRDatabaseConnectionInfo* info) {
  return info ? std::unique_ptr<CNRDatabaseConnectionInfo>(info->Clone()) : nullptr;
}

QRect ToQRect(const HLVPageRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Panes are made in this order, each for the element kind it shows.
constexpr int kPaneKinds[] = {kElementDatabase,     kElementTablesFolder,  kElementTable,
                              kElementFieldsFolder, kElementField,         kElementIndexesFolder,
                              kElementIndex,        kElementForeignKeysFolder, kElementForeignKey};

}  // namespace

CHLVStepConfig::CHLVStepConfig(CHLVSettings* settings, QWidget* parentWnd)
    : CHLVWizardStep(settings, 500, parentWnd), m_Tree(this) {
  m_Tree.hide();
}

CHLVStepConfig::~CHLVStepConfig() {
  // Panes point into the tree's elements; they go first.
  for (CHLVConfigDialog*& pane : m_panes) {
    // Left to QWidget's destructor, the panes would be deleted only after the members, when the
    // root element and the clones are already gone. This loop runs while those still exist.
    delete pane;
    pane = nullptr;
  }
}

QString CHLVStepConfig::GetTitle() { return hlv::LoadQString(4750); }

void CHLVStepConfig::GetHeaderTextIDs(int& titleId, int& subtitleId) {
  titleId = 3504;
  subtitleId = 3505;
}

// The font height as fonts are requested: the negative character height in pixels.
HLVPageLayout CHLVStepConfig::Layout() const {
  return HLVCustomizationLayout(width(), height(), -QFontInfo(font()).pixelSize(), QFontMetrics(font()).lineSpacing());
}

bool CHLVStepConfig::OnInitDialog() {
  const HLVPageLayout layout = Layout();
  m_Warning.Create(ToQRect(layout.warning), this, kWarning);
  for (int kind : kPaneKinds) {
    std::unique_ptr<CHLVConfigDialog> pane = HLVMakeConfigPane(kind);
    // A kind with no maker, or a pane whose Create fails, leaves a null slot; the other methods
    // check for it.
    if (!pane || !pane->Create(0, this)) continue;
    pane->hide();
    // Ownership passes from the unique_ptr to the page. The kind is the index into an array of 10
    // slots, so a kind above 9 would need a larger array.
    m_panes[static_cast<std::size_t>(kind)] = pane.release();
  }
  PlacePanes(layout);
  m_Tree.Create(ToQRect(layout.tree), kTree, &m_RootElement);
  return true;
}

void CHLVStepConfig::PlacePanes(const HLVPageLayout& layout) {
  // Every pane gets the same rectangle, as only the current one is shown; hidden panes are placed
  // too and so are right when their turn comes.
  const QRect rect = ToQRect(layout.pane);
  for (CHLVConfigDialog* pane : m_panes) {
    if (!pane) continue;
    pane->setFixedSize(rect.size());  // the pane's controls keep their places
    pane->move(rect.topLeft());
  }
}

void CHLVStepConfig::resizeEvent(QResizeEvent* event) {
  CHLVWizardStep::resizeEvent(event);
  const HLVPageLayout layout = Layout();
  m_Warning.setGeometry(ToQRect(layout.warning));
  m_Tree.setGeometry(ToQRect(layout.tree));
  PlacePanes(layout);
}

CHLVConfigDialog* CHLVStepConfig::Pane(int kind) const {
  return kind >= 0 && kind < static_cast<int>(m_panes.size()) ? m_panes[static_cast<std::size_t>(kind)] : nullptr;
}

bool CHLVStepConfig::Validate(bool showErrors) {
  (void)showErrors;
  const int code = m_RootElement.GetErrorCode(1);
  // Only codes 1 to 100 hold the user on the page: 100 fails, while 0 and 101 pass.
  return !(code != 0 && code < 101);
}

void CHLVStepConfig::LoadData() {
  // The panes point into the old tree: hide them before it goes.
  if (m_pCurrentPane) m_pCurrentPane->hide();
  m_pCurrentPane = nullptr;
  m_pCurrentElement = nullptr;
  CHLVSettings& settings = *Settings();
  // Each assignment destroys the clone of the previous load, so nothing may read the tree's old
  // elements until Fill has run below.
  m_pSourceStructure = CloneOf(settings.m_pSourceStructure);
  m_pTargetStructure = CloneOf(settings.m_pTargetStructure);
  m_pDestinationStructure = CloneOf(settings.m_pDestinationStructure);
  m_pDestinationConnectionInfo = CloneOf(settings.m_pDestinationConnectionInfo);
  // The target takes its version and garbage-character settings from the destination, before the
  // tree is filled from it. If either structure is missing the target keeps its own.
  if (m_pTargetStructure && m_pDestinationStructure) {
    m_pTargetStructure->SetVersion(m_pDestinationStructure->GetVersion());
    m_pTargetStructure->SetGarbageSymbols(m_pDestinationStructure->GetGarbageSymbols());
    m_pTargetStructure->SetGarbageReplace(m_pDestinationStructure->GetGarbageReplace());
  }
  // Needs the fresh source and destination clones, whose database types select the stored
  // versions.
  MarkOlderTriggers();
  // Set before Fill so that the tree knows the source type while it builds its nodes; 0 stands for
  // no source.
  m_Tree.SetSourceDBType(m_pSourceStructure ? m_pSourceStructure->GetDBType() : 0);
  m_Tree.Fill(m_pTargetStructure.get(), m_pDestinationConnectionInfo.get());
}

// A database whose triggers are older than the engine's gets the mark that has the run re-make
// them; the settings' own connection infos carry it.
void CHLVStepConfig::MarkOlderTriggers() {
  CHLVSettings& settings = *Settings();
  const nr::RegistryStore store(kHLVCompanyKey, kHLVProductTitle);
  auto stored = [&](CNRDatabaseInfo* structure) -> int {
    if (!structure) return 0;
    // The stored version is looked up by the database type's number and counts as 0 when absent,
    // so any positive trigger version then sets the mark. With 4 stored, version 5 is marked and
    // version 4 is not.
    return static_cast<int>(store.ReadDword(u"ModifiedTriggers", nr::Format(u"%d", static_cast<int>(structure->GetDBType()))).value_or(0));
  };
  if (CNRDatabaseConnectionInfo* info = settings.m_pSourceConnectionInfo;
      info && info->GetTriggersVersion() > stored(m_pSourceStructure.get())) {
    info->SetTag(1);
  }
  if (CNRDatabaseConnectionInfo* info = settings.m_pDestinationConnectionInfo;
      info && info->GetTriggersVersion() > stored(m_pDestinationStructure.get())) {
    info->SetTag(1);
  }
}

void CHLVStepConfig::SaveData() {
  CHLVSettings& settings = *Settings();
  // Without a target there is nothing to hand back, and the settings keep what they have.
  if (!m_pTargetStructure) return;
  // The settings hold the structure by raw pointer, so the old one is freed here and pointers into
  // it become invalid. They get a new clone, and the page can go on editing its own.
  delete settings.m_pTargetStructure;
  settings.m_pTargetStructure = static_cast<CNRDatabaseInfo*>(m_pTargetStructure->Clone(0));
}

// Returns 1 when no pane is open, so having nothing to apply does not look like a failure.
int CHLVStepConfig::ApplyCurrentPane() { return m_pCurrentPane ? m_pCurrentPane->Apply(0) : 1; }

// Does not apply the edits of the pane it replaces; ApplyCurrentPane does that and must run before
// the switch. A kind without a pane hides the old one and leaves no current pane, but the warnings
// line still follows the node.
int CHLVStepConfig::ShowPane(CHLVStepConfigTreeElement* element) {
  if (!element) return 0;
  CHLVConfigDialog* pane = Pane(element->m_nKind);
  if (pane) pane->show();
  if (m_pCurrentPane && m_pCurrentPane != pane) m_pCurrentPane->hide();
  m_pCurrentPane = pane;
  // Pane and element are set before SetObjects, so a pane that calls back into the page while
  // loading finds the new node as current.
  m_pCurrentElement = element;
  if (pane) pane->SetObjects(element, m_pSourceStructure.get(), m_pDestinationStructure.get());
  m_Warning.SetError(element);
  return 1;
}

void CHLVStepConfig::OnObjectChanged(CHLVStepConfigTreeElement* element) {
  (void)element;
  // The whole tree is recomputed whichever element changed, since one option can alter the state
  // of other nodes. Items and warnings read the results and so come after.
  m_RootElement.Refresh(1);
  m_Tree.RefreshItem(&m_RootElement, true);
  m_Warning.SetError(m_pCurrentElement);
}

// Uses the node whose pane is open, which need not be the one whose box was clicked.
void CHLVStepConfig::OnSelectionClicked() { m_Warning.SetError(m_pCurrentElement); }
