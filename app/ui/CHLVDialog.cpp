/*
 * Builds Qt windows from Windows dialog templates and gives them the command handling of a Windows
 * dialog. DoModal makes a separate modal window and Create an embedded child; both go through
 * Build, which sizes the window, creates the controls and then calls OnInitDialog. A control's id
 * becomes its object name, by which GetDlgItem and the item functions find it again, and its
 * signals are turned into calls of OnCommand. The key filter decides what Esc, Enter, F1 and
 * cancel do, and m_bEnding separates a close under way from a request to close.
 */
#include "app/ui/CHLVDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <string_view>

#include "app/ui/CHLVCommonControls.h"
#include "app/ui/HLVResources.h"
#include "platform/text/Text.h"

namespace {

// Windows' dialog base units: the average width of the alphabet and the font's height.
std::pair<int, int> BaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The width covers 52 letters, so this is a rounded average: 364 pixels give 364 / 26 = 14 and
  // (14 + 1) / 2 = 7.
  return {(width / 26 + 1) / 2, metrics.height()};
}

// Captions keep Windows' mnemonics on controls that have them. A label shows its text plainly
// until it is linked to the control it names; then Qt reads "&x" and "&&" as Windows does.
QString LabelText(const std::u16string& caption) { return hlv::ToQ(nr::CaptionWithoutMnemonics(caption)); }

// Whether a caption marks an access key ("&x"); "&&" is a literal "&" and marks none.
bool HasAccessKey(std::u16string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return true;
    // Steps over the second half of a pair, or it would be read with the next letter: R&&D would
    // then seem to mark D. A single & at the very end marks nothing.
    ++i;
  }
  return false;
}

// A check box or radio button of the template's height may be lower than the style draws its
// text and box in this font: it grows, about its middle, to the height it needs.
QRect FitToText(const QWidget& widget, QRect rect) {
  if (!qobject_cast<const QCheckBox*>(&widget) && !qobject_cast<const QRadioButton*>(&widget)) return rect;
  const int needed = widget.sizeHint().height();
  // The odd pixel goes to the bottom: a need of 21 in a height of 16 moves the top up by 2 and the
  // bottom down by 3.
  if (needed > rect.height()) rect.adjust(0, -(needed - rect.height()) / 2, 0, (needed - rect.height() + 1) / 2);
  return rect;
}

}  // namespace

CHLVDialog::CHLVDialog() : QDialog(nullptr) {}

// The parent is only remembered here. Until the window is built Qt knows no parent, so destroying
// the parent before that does not delete this dialog.
CHLVDialog::CHLVDialog(unsigned templateId, QWidget* parentWnd)
    : QDialog(nullptr), m_nTemplateId(templateId), m_pParentWnd(parentWnd) {}

CHLVDialog::~CHLVDialog() = default;

bool CHLVDialog::BuildWindow() {
  if (m_bBuilt) return true;
  // The flags are passed along because setParent with a parent alone would clear them and turn the
  // dialog into an embedded widget.
  if (m_pParentWnd) setParent(m_pParentWnd, windowFlags() | Qt::Dialog);
  return Build(false);
}

int CHLVDialog::DoModal() {
  // A result of -1 means that no template was found and nothing was shown.
  if (!BuildWindow()) return -1;
  setModal(true);
  return exec();
}

bool CHLVDialog::Create(unsigned templateId, QWidget* parentWnd) {
  // A zero id or null parent keeps what the constructor was given. Once the window is built, a new
  // id or parent is stored but the existing controls stay.
  if (templateId != 0) m_nTemplateId = templateId;
  if (parentWnd) m_pParentWnd = parentWnd;
  if (m_bBuilt) return true;
  // Qt::Widget takes away the dialog's window flag, so it becomes part of the parent's area. It is
  // left hidden, and the caller has to show it.
  setParent(m_pParentWnd, Qt::Widget);
  return Build(true);
}

bool CHLVDialog::Build(bool asChild) {
  const auto found = hlv::FindTemplate(m_nTemplateId);
  if (!found) return false;
  const nr::DialogTemplate& dialog = *found;

  // The templates name the Windows shell font; the desktop's own family takes its place.
  QFont font = QApplication::font();
  font.setPointSize(dialog.fontPoints + 1);  // the Windows 8-point shell font matches a 9-point face here
  // The font is set before any control is made, as the controls inherit it, and the base units are
  // measured from it, as every size below depends on them.
  setFont(font);
  std::tie(m_baseX, m_baseY) = BaseUnits(font);

  if (!asChild) setWindowTitle(hlv::ToQ(nr::CaptionWithoutMnemonics(dialog.caption)));
  setFixedSize(DluX(dialog.width), DluY(dialog.height));
  // A label's access key moves the focus to the control that follows it in the template.
  QLabel* keyLabel = nullptr;
  QString keyCaption;
  for (const auto& control : dialog.controls) {
    QWidget* widget = BuildControl(control);
    // This comes before the test for a new label, so a label is linked to the control right after
    // it. "&Host:" first shows as "Host:", then gets its caption back with the & once the next
    // control exists. A label with nothing after it keeps the plain text.
    if (keyLabel) {
      keyLabel->setText(keyCaption);
      keyLabel->setBuddy(widget);
      keyLabel = nullptr;
    }
    if (control.kind == nr::ControlClass::Static && HasAccessKey(control.caption)) {
      keyLabel = qobject_cast<QLabel*>(widget);
      keyCaption = hlv::ToQ(control.caption);
    }
  }
  // Set before OnInitDialog, so that a call to BuildWindow or Create from there does not build the
  // controls a second time.
  m_bBuilt = true;
  OnInitDialog();
  return true;
}

// Template texts and check marks are applied before the signals are connected, so building raises
// no commands for them. A control with a negative id sends no commands and gets no name, so
// GetDlgItem cannot find it.
QWidget* CHLVDialog::BuildControl(const nr::DialogControl& control) {
  using nr::ControlClass;
  QWidget* widget = nullptr;
  const int id = control.id;
  const QString caption = hlv::ToQ(control.caption);
  switch (control.kind) {
    case ControlClass::Static: {
      auto* label = new CHLVColorStatic(this);
      label->setText(LabelText(control.caption));
      label->setWordWrap(true);
      Qt::Alignment align = control.Has(nr::kStyleRight) ? Qt::AlignRight : control.Has(nr::kStyleCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
      label->setAlignment(align | (control.height <= 14 ? Qt::AlignVCenter : Qt::AlignTop));
      if (control.Has(nr::kStyleSunken)) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      if (control.Has(nr::kStyleBold)) {
        QFont bold = font();
        bold.setBold(true);
        label->setFont(bold);
      }
      widget = label;
      break;
    }
    case ControlClass::Edit:
      if (control.Has(nr::kStyleMultiline)) {
        auto* edit = new QPlainTextEdit(this);
        edit->setPlainText(caption);
        edit->setReadOnly(control.Has(nr::kStyleReadOnly));
        // Unless the template wants Return in the box, Tab moves on to the next control instead of
        // typing a tab.
        edit->setTabChangesFocus(!control.Has(nr::kStyleWantReturn));
        if (id >= 0) connect(edit, &QPlainTextEdit::textChanged, this, [this, id] { OnCommand(id, kNotifyEditChange); });
        widget = edit;
      } else {
        auto* edit = new QLineEdit(this);
        edit->setText(caption);
        edit->setReadOnly(control.Has(nr::kStyleReadOnly));
        if (control.Has(nr::kStylePassword)) edit->setEchoMode(QLineEdit::Password);
        if (control.Has(nr::kStyleNumber)) edit->setValidator(new QIntValidator(0, 0x7FFFFFFF, edit));
        if (control.Has(nr::kStyleRight)) edit->setAlignment(Qt::AlignRight);
        if (id >= 0) connect(edit, &QLineEdit::textChanged, this, [this, id] { OnCommand(id, kNotifyEditChange); });
        widget = edit;
      }
      break;
    case ControlClass::Button: {
      auto* button = new QPushButton(caption, this);
      // In a dialog Qt lets a focused push button take over as the default; this is turned off so
      // that the template's default button keeps Enter.
      button->setAutoDefault(false);
      button->setDefault(control.Has(nr::kStyleDefault));
      if (id >= 0) connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id, kNotifyClicked); });
      widget = button;
      break;
    }
    case ControlClass::Check: {
      auto* check = new QCheckBox(caption, this);
      check->setChecked(control.Has(nr::kStyleChecked));
      // The clicked signal answers the user alone, so CheckItem can change the mark without
      // raising a command.
      if (id >= 0) connect(check, &QCheckBox::clicked, this, [this, id] { OnCommand(id, kNotifyClicked); });
      widget = check;
      break;
    }
    case ControlClass::Radio: {
      // Radio buttons are all children of the dialog, and a group box is only a frame around them,
      // so Qt treats them as one exclusive set unless they are put into button groups.
      auto* radio = new QRadioButton(caption, this);
      radio->setChecked(control.Has(nr::kStyleChecked));
      if (id >= 0) connect(radio, &QRadioButton::clicked, this, [this, id] { OnCommand(id, kNotifyClicked); });
      widget = radio;
      break;
    }
    case ControlClass::Group:
      widget = new QGroupBox(caption, this);
      break;
    case ControlClass::Combo: {
      auto* combo = new QComboBox(this);
      combo->setEditable(!control.Has(nr::kStyleDropList));
      // Otherwise Enter in an editable box would add the typed text to its list.
      combo->setInsertPolicy(QComboBox::NoInsert);
      if (id >= 0) {
        connect(combo, &QComboBox::activated, this, [this, id] { OnCommand(id, kNotifySelChange); });
        if (combo->isEditable()) {
          // Unlike activated, this signal also fires when code changes the text, so SetItemText on
          // an editable box can raise an edit change.
          connect(combo, &QComboBox::editTextChanged, this, [this, id] { OnCommand(id, kNotifyEditChange); });
        }
      }
      widget = combo;
      break;
    }
    case ControlClass::List: {
      auto* list = new QListWidget(this);
      if (id >= 0) connect(list, &QListWidget::currentRowChanged, this, [this, id] { OnCommand(id, kNotifySelChange); });
      widget = list;
      break;
    }
    case ControlClass::ListView:
    case ControlClass::Tree: {
      // Both kinds share one widget class and differ in header and branch marks. Neither is
      // connected to OnCommand here, so a dialog that needs their events must connect them itself.
      auto* tree = new QTreeWidget(this);
      tree->setRootIsDecorated(control.kind == ControlClass::Tree);
      tree->setHeaderHidden(control.kind == ControlClass::Tree);
      widget = tree;
      break;
    }
    case ControlClass::Progress: {
      auto* bar = new QProgressBar(this);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      widget = bar;
      break;
    }
    case ControlClass::Slider: {
      auto* slider = new QSlider(Qt::Horizontal, this);
      if (id >= 0) connect(slider, &QSlider::valueChanged, this, [this, id] { OnCommand(id, kNotifySelChange); });
      widget = slider;
      break;
    }
    case ControlClass::Link: {
      auto* link = new CHLVHyperLink(this);
      link->setText(LabelText(control.caption));
      if (control.Has(nr::kStyleRight)) link->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      widget = link;
      break;
    }
    case ControlClass::Picture: {
      auto* picture = new QLabel(this);
      // The caption of a picture is the number of the picture it shows.
      if (const auto number = nr::ParseInt(control.caption); number && *number > 0 && *number <= 0xFFFF) {
        picture->setPixmap(hlv::LoadPicture(static_cast<std::uint32_t>(*number)));
      }
      picture->setAlignment(Qt::AlignCenter);
      widget = picture;
      break;
    }
    case ControlClass::Line: {
      auto* line = new QFrame(this);
      line->setFrameShape(control.width >= control.height ? QFrame::HLine : QFrame::VLine);
      line->setFrameShadow(QFrame::Sunken);
      widget = line;
      break;
    }
  }
  widget->setObjectName(id >= 0 ? QString::number(id) : QString());
  widget->setGeometry(FitToText(*widget, DluRect(control.x, control.y, control.width, control.height)));
  widget->setEnabled(!control.Has(nr::kStyleDisabled));
  // An explicit hide lasts when the dialog is shown, while its other controls appear along with
  // it.
  if (control.Has(nr::kStyleHidden)) widget->hide();
  return widget;
}

void CHLVDialog::MoveBuddies(QWidget* from, QWidget* to) {
  // A null source must stop here: buddy() is null for labels without one, so they would all match
  // and be linked to the new control.
  if (!from || from == to) return;
  for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (label->buddy() == from) label->setBuddy(to);
}

QWidget* CHLVDialog::GetDlgItem(int id) const {
  // The search stays among direct children, so a control with the same id inside an embedded page
  // is not found by mistake.
  return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QString CHLVDialog::ItemText(int id) const {
  QWidget* item = GetDlgItem(id);
  // The casts give null for a missing item, so an unknown id falls through to the empty text at
  // the end.
  if (auto* edit = qobject_cast<QLineEdit*>(item)) return edit->text();
  if (auto* text = qobject_cast<QPlainTextEdit*>(item)) return text->toPlainText();
  if (auto* combo = qobject_cast<QComboBox*>(item)) return combo->currentText();
  if (auto* label = qobject_cast<QLabel*>(item)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(item)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(item)) return group->title();
  return {};
}

void CHLVDialog::SetItemText(int id, const QString& text) {
  QWidget* item = GetDlgItem(id);
  if (auto* edit = qobject_cast<QLineEdit*>(item)) edit->setText(text);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(item)) plain->setPlainText(text);
  else if (auto* combo = qobject_cast<QComboBox*>(item)) {
    if (combo->isEditable()) combo->setEditText(text);
    else combo->setCurrentIndex(combo->findText(text));
  } else if (auto* label = qobject_cast<QLabel*>(item)) label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(item)) button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(item)) group->setTitle(text);
}

void CHLVDialog::EnableItem(int id, bool enable) {
  if (QWidget* item = GetDlgItem(id)) item->setEnabled(enable);
}

bool CHLVDialog::IsItemChecked(int id) const {
  auto* button = Item<QAbstractButton>(id);
  return button && button->isChecked();
}

void CHLVDialog::CheckItem(int id, bool checked) {
  if (auto* button = Item<QAbstractButton>(id)) button->setChecked(checked);
}

void CHLVDialog::ShowItem(int id, bool show) {
  if (QWidget* item = GetDlgItem(id)) item->setVisible(show);
}

// Horizontal units are quarters of the base width and vertical ones eighths of the base height,
// rounded to the nearest pixel: 50 units at a base width of 7 give (350 + 2) / 4 = 88.
int CHLVDialog::DluX(int units) const { return (units * m_baseX + 2) / 4; }
int CHLVDialog::DluY(int units) const { return (units * m_baseY + 4) / 8; }
QRect CHLVDialog::DluRect(int x, int y, int width, int height) const {
  // Sizes are differences of rounded edges, so neighbours meet without gap or overlap. At a base
  // width of 7, units 1 to 2 cover pixels 2 to 4 and units 2 to 3 cover 4 to 5.
  return {DluX(x), DluY(y), DluX(x + width) - DluX(x), DluY(y + height) - DluY(y)};
}

void CHLVDialog::EndDialog(int result) {
  // While the flag is set, accept and reject go straight to QDialog and do not start OnOK or
  // OnCancel again.
  m_bEnding = true;
  QDialog::done(result);
  m_bEnding = false;
}

void CHLVDialog::OnOK() { EndDialog(IDOK); }
void CHLVDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CHLVDialog::OnCommand(int id, int code) {
  // Derived handlers pass on what they do not use, and false tells the caller that nobody took the
  // command.
  if (code != kNotifyClicked) return false;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    if (m_keyFilter == KeyFilter::Child) return true;  // the cancel command never closes a page
    OnCancel();
    return true;
  }
  return false;
}

void CHLVDialog::OnHelpKey() {
  if (m_keyFilter != KeyFilter::Child || !m_pParentWnd) return;
  // F1 goes up to the frame, which shows the help of the current page.
  QCoreApplication::postEvent(m_pParentWnd, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
}

void CHLVDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OnHelpKey();
    // Accepting the key keeps Qt from also passing it to the parent, which would see F1 twice.
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && m_keyFilter != KeyFilter::Dialog) {
    event->accept();  // Esc never closes a page, a panel, the frame or the wait dialog
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_keyFilter == KeyFilter::NoClose) {
    event->accept();
    return;
  }
  if (m_keyFilter == KeyFilter::Child) {
    // Enter in a page must not press a default button of the frame's dialog; let it pass upward.
    QWidget::keyPressEvent(event);
    return;
  }
  // Dialogs with the plain filter get Qt's own handling here, where Enter presses the default
  // button and Esc leads to reject.
  QDialog::keyPressEvent(event);
}

void CHLVDialog::reject() {
  if (m_bEnding) {
    QDialog::reject();
    return;
  }
  // Esc and the close box arrive here: the dialog decides as its cancel command would.
  if (m_keyFilter == KeyFilter::Child) return;
  OnCancel();
}

void CHLVDialog::accept() {
  if (m_bEnding) {
    QDialog::accept();
    return;
  }
  // A direct call of accept takes the same way as the OK button, and the window closes only when
  // OnOK ends it.
  OnOK();
}

void CHLVDialog::done(int result) {
  // A direct call of done closes with the given result and asks neither OnOK nor OnCancel.
  m_bEnding = true;
  QDialog::done(result);
  m_bEnding = false;
}
