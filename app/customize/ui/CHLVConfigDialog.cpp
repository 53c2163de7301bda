/*
 * Holds the common editing cycle of the option panes: binding to an element, noticing edits, and
 * applying them on Return or when the focus leaves. Edits set the modified flag, Apply checks
 * them, and Save writes them to the model and tells the page. Panes that rename their object share
 * the name check and the write-back found here.
 */
#include "app/customize/ui/CHLVConfigDialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/HLVSiblingNames.h"
#include "app/customize/ui/CHLVStepConfig.h"
#include "app/ui/HLVResources.h"
#include "model/NRObjectInfo.h"
#include "platform/ui/MessageBox.h"

namespace {
// The text of an empty name, shared by every pane that renames.
constexpr std::uint32_t kTextNameEmpty = 4156;
}  // namespace

CHLVConfigDialog::CHLVConfigDialog(unsigned templateId) : CHLVDialog(templateId, nullptr) {
  SetKeyFilter(KeyFilter::Child);
}

CNRObjectInfo* CHLVConfigDialog::GetObject() const { return m_pElement ? m_pElement->m_pObject : nullptr; }

int CHLVConfigDialog::Apply(int interactive) {
  (void)interactive;
  return 1;
}

// Clearing the pending flag also cancels a deferred apply still queued for the previous element,
// which would otherwise run against the new one.
void CHLVConfigDialog::SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source,
                                  CNRDatabaseInfo* destination) {
  m_pElement = element;
  m_pSourceStructure = source;
  m_pDestinationStructure = destination;
  m_bModified = 0;
  m_bApplyPending = 0;
}

void CHLVConfigDialog::OnValueChanged() {
  if (!IsFilling()) m_bModified = 1;
}

void CHLVConfigDialog::OnValueKillFocus() { Apply(1); }

void CHLVConfigDialog::WatchKillFocus(int id) {
  QWidget* item = GetDlgItem(id);
  if (!item) return;
  item->setProperty("nrKillFocusId", id);
  item->installEventFilter(this);
  // In an editable combo the inner line edit is what gets and loses the focus, so it carries the
  // same id and filter as the combo.
  if (auto* combo = qobject_cast<QComboBox*>(item); combo && combo->lineEdit()) {
    combo->lineEdit()->setProperty("nrKillFocusId", id);
    combo->lineEdit()->installEventFilter(this);
  }
}

bool CHLVConfigDialog::eventFilter(QObject* watched, QEvent* event) {
  // Focus lost because the pane is being hidden must not apply it, hence the visibility test.
  if (event->type() == QEvent::FocusOut && isVisible()) {
    const QVariant id = watched->property("nrKillFocusId");
    // A combo's popup takes the focus while the user chooses: that is no leaving.
    auto* focusEvent = static_cast<QFocusEvent*>(event);
    if (id.isValid() && focusEvent->reason() != Qt::PopupFocusReason) OnItemKillFocus(id.toInt());
  }
  return CHLVDialog::eventFilter(watched, event);
}

void CHLVConfigDialog::DeferApply() {
  m_bApplyPending = 1;
  // A zero timer fires when control is back in the event loop. With this as its context, it is
  // dropped if the pane is destroyed first.
  QTimer::singleShot(0, this, [this] {
    if (!m_bApplyPending) return;
    m_bApplyPending = 0;
    Apply(1);
  });
}

CHLVStepConfig* CHLVConfigDialog::GetPage() const { return qobject_cast<CHLVStepConfig*>(ParentWnd()); }

void CHLVConfigDialog::NotifyObjectChanged() {
  if (CHLVStepConfig* page = GetPage()) page->OnObjectChanged(m_pElement);
}

void CHLVConfigDialog::Warn(const std::u16string& text) {
  nr::ShowMessageBox(text, hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconWarning);
}

int CHLVConfigDialog::ApplyWithNameCheck(int interactive, int nameControl, unsigned existsTextId) {
  // An unchanged pane passes without a name check, so a name that was already doubtful does not
  // hold the user on the element.
  if (!m_bModified) return 1;
  CNRObjectInfo* object = GetObject();
  if (!object || object->GetDBType() == 0) return 0;
  const HLVNameCheck check = HLVCheckSiblingName(*m_pElement, hlv::FromQ(ItemText(nameControl)));
  if (check.result != HLVNameCheck::Result::Accepted) {
    if (interactive) {
      Warn(hlv::LoadString(check.result == HLVNameCheck::Result::Empty ? kTextNameEmpty : existsTextId));
      if (QWidget* name = GetDlgItem(nameControl)) name->setFocus();
    }
    return 0;
  }
  Save();
  return 1;
}

void CHLVConfigDialog::SaveName(int nameControl) {
  CNRObjectInfo* object = GetObject();
  if (!object) return;
  // The check is repeated to get the trimmed name. Only an empty result stops the save here; a
  // clash with a sibling is refused earlier, in ApplyWithNameCheck.
  const HLVNameCheck check = HLVCheckSiblingName(*m_pElement, hlv::FromQ(ItemText(nameControl)));
  if (check.name.empty()) return;  // an empty name is never stored
  object->SetName(check.name);
  {
    // Writing the name back changes the control, and the guard keeps that from counting as a new
    // edit.
    FillGuard filling(*this);
    SetItemText(nameControl, hlv::ToQ(object->GetName()));
  }
  NotifyObjectChanged();
}

void CHLVConfigDialog::keyPressEvent(QKeyEvent* event) {
  if (m_bApplyOnReturn && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Return applies at once, so a queued deferred apply is dropped and does not run a second
    // time.
    m_bApplyPending = 0;
    Apply(1);
    event->accept();
    return;
  }
  CHLVDialog::keyPressEvent(event);
}
