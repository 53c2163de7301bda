/*
 * Runs the frame around the pages: it places the header, lines and buttons, turns clicks into page
 * changes and switches the frame into and out of its running state. Clicks arrive in OnCommand by
 * id; page changes go through ActivateStep, which keeps m_nCurrent, m_pCurrentPage and
 * m_pCurrentButton in step. Setup needs the order SetFonts, AddStep for the pages, then
 * CreateStepButtons, which opens page 0. A run begins in StartExecution and comes back through
 * RunFinished and OnRunFinished.
 */
#include "app/ui/CHLVWizard.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPainter>
#include <algorithm>

#include "app/ui/CHLVCommonControls.h"
#include "app/ui/CHLVWizardStep.h"
#include "app/ui/HLVResources.h"
#include "app/ui/HLVShowDialogs.h"
#include "platform/ui/MessageBox.h"

namespace {

// Frame geometry in pixels, as the frame has always been drawn.
constexpr int kHeaderHeight = 58;
constexpr int kPageLeft = 180, kPageTop = 72, kPageRightMargin = 8, kPageBottomMargin = 40;
constexpr int kButtonWidth = 76, kButtonHeight = 24;
constexpr int kStepButtonLeft = 8, kStepButtonRight = 160, kStepButtonTop = 80, kStepButtonPitch = 28;

}  // namespace

// ---- CHLVWizardHeader

CHLVWizardHeader::CHLVWizardHeader(QWidget* parent)
    : QWidget(parent), m_pTitle(new CHLVColorStatic(this)), m_pSubtitle(new CHLVColorStatic(this)) {
  // paintEvent fills the whole band itself, so Qt need not erase it first, which avoids flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_pTitle->setText(QStringLiteral("GOOD"));
  m_pTitle->SetFont(QStringLiteral("Tahoma"), 24, QColor(0x09, 0x12, 0x33), 400);
  m_pTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_pSubtitle->setText(QStringLiteral("GOOD"));
  m_pSubtitle->SetFont(QStringLiteral("Tahoma"), 14, QColor(0x01, 0x14, 0x5E), 700);
  m_pSubtitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_pSubtitle->setWordWrap(true);
}

void CHLVWizardHeader::resizeEvent(QResizeEvent* event) {
  // The title's cell is at most 24 pixels high; the subtitle below it has room for two lines
  // of its 14-pixel cells, down to the header's lower edge.
  m_pTitle->setGeometry(QRect(QPoint(180, 1), QPoint(std::max(180, width() - 100), 26)));
  // std::max keeps the right edge from falling left of x 180 in a narrow header. At a height of 58
  // the subtitle has rows 27 to 56, 30 pixels.
  m_pSubtitle->setGeometry(QRect(QPoint(180, 27), QPoint(std::max(180, width() - 8), height() - 2)));
  QWidget::resizeEvent(event);
}

void CHLVWizardHeader::SetBitmap(unsigned id) {
  // Id 0 means no picture and clears the one of the page before.
  m_bitmap = id != 0 ? hlv::LoadPicture(id) : QPixmap();
  update();
}

void CHLVWizardHeader::SetTexts(int titleId, int subtitleId) {
  m_pTitle->setText(hlv::LoadQString(static_cast<std::uint32_t>(titleId)));
  m_pSubtitle->setText(hlv::LoadQString(static_cast<std::uint32_t>(subtitleId)));
}

QString CHLVWizardHeader::Title() const { return m_pTitle->text(); }
QString CHLVWizardHeader::Subtitle() const { return m_pSubtitle->text(); }

void CHLVWizardHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (!m_bitmap.isNull()) painter.drawPixmap(0, 0, m_bitmap);
}

// ---- CHLVWizard

CHLVWizard::CHLVWizard(QWidget* parent, CHLVSettings* settings)
    : CHLVDialog(0, parent),
      m_pSettings(settings),
      m_pHorizontalLine(new QFrame(this)),
      m_pVerticalLine(new QFrame(this)),
      m_pHeader(new CHLVWizardHeader(this)) {
  // Qt::Widget clears the window flags, so the frame is embedded in its parent instead of being a
  // window of its own.
  setParent(parent, Qt::Widget);
  setObjectName(QStringLiteral("HalvardWizard"));
  SetKeyFilter(KeyFilter::NoClose);
  m_pHeader->setObjectName(QString::number(kHeader));
  for (QFrame* line : {m_pHorizontalLine, m_pVerticalLine}) line->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The order must match the array of left edges in Layout, which places these buttons by
  // position.
  m_commands = {MakeButton(kBack, 4501),  MakeButton(kNext, 4502),  MakeButton(kCancel, 4503),
                MakeButton(kHelp, 4504),  MakeButton(kAbout, 4507), MakeButton(kSettings, 4508)};
  if (parent) resize(parent->size());
  // Called directly, because a hidden widget gets its resize event only when it is shown.
  Layout();
}

CHLVWizard::~CHLVWizard() = default;

QPushButton* CHLVWizard::MakeButton(int id, unsigned textId) {
  auto* button = new QPushButton(hlv::LoadQString(textId), this);
  // The id is kept as the object name, which is what CommandButton searches for.
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id, kNotifyClicked); });
  return button;
}

QPushButton* CHLVWizard::CommandButton(int id) const {
  // Direct children only: the pages are children too, and a control inside one could carry the
  // same number. An unknown id gives null.
  return findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// at() throws for an index that has no button, which is every index before CreateStepButtons.
QPushButton* CHLVWizard::StepButton(int index) const { return m_pageButtons.at(static_cast<std::size_t>(index)); }

QRect CHLVWizard::PageArea() const {
  // A QRect made from two points includes both, hence the - 1. A frame of 640 x 480 gives (180,
  // 72) to (631, 439), an area of 452 x 368.
  return QRect(QPoint(kPageLeft, kPageTop), QPoint(width() - kPageRightMargin - 1, height() - kPageBottomMargin - 1));
}

void CHLVWizard::Layout() {
  const int w = width(), h = height();
  m_pHeader->setGeometry(0, 0, w, kHeaderHeight);
  m_pHorizontalLine->setGeometry(0, kHeaderHeight, w, 2);
  m_pVerticalLine->setGeometry(168, 70, 2, std::max(0, h - 50 - 70));
  const int top = h - 31;
  // The first four are measured from the right edge and move with it; About and Settings stay at
  // the left.
  const int lefts[] = {w - 340, w - 264, w - 174, w - 84, 8, 88};
  for (std::size_t i = 0; i < m_commands.size(); ++i) m_commands[i]->setGeometry(lefts[i], top, kButtonWidth, kButtonHeight);
  for (CHLVWizardStep* page : m_pages) page->setGeometry(PageArea());
}

void CHLVWizard::resizeEvent(QResizeEvent* event) {
  Layout();
  CHLVDialog::resizeEvent(event);
}

// Page buttons take m_normalFont when they are made and are not reached by the loop here, so call
// this before CreateStepButtons.
void CHLVWizard::SetFonts(const QFont& dialogFont) {
  m_normalFont = dialogFont;
  m_boldFont = dialogFont;
  // A normal weight of 400 would give 1100, so the sum is held at 900.
  m_boldFont.setWeight(static_cast<QFont::Weight>(std::min(900, dialogFont.weight() + 700)));
  setFont(m_normalFont);
  for (QPushButton* button : m_commands) button->setFont(m_normalFont);
}

void CHLVWizard::AddStep(CHLVWizardStep* page) {
  page->Create(page->GetTemplateID(), this);
  m_pages.push_back(page);
  // A page laid out in a larger font than the frame was sized for widens the frame.
  const QSize need = page->size();
  const QRect area = PageArea();
  // A page 500 pixels wide in an area of 452 gives growX 48, and both the parent and the frame
  // widen by that. A page that fits gives 0.
  const int growX = std::max(0, need.width() - area.width());
  const int growY = std::max(0, need.height() - area.height());
  if (growX || growY) {
    QWidget* top = parentWidget();
    if (top) top->setFixedSize(top->width() + growX, top->height() + growY);
    resize(width() + growX, height() + growY);
  }
  // Lifts any size limits the page got when it was created; setGeometry would be held to them.
  page->setMinimumSize(0, 0);
  page->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  page->setGeometry(PageArea());
  page->hide();
}

// Call once, after the last AddStep: a page and its button share an index, and a page added later
// would have no button.
void CHLVWizard::CreateStepButtons() {
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    const int id = kFirstPageButton + static_cast<int>(i);
    auto* button = new QPushButton(m_pages[i]->GetTitle(), this);
    button->setObjectName(QString::number(id));
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setFont(m_normalFont);
    // The button of page 2 starts at 80 + 2 * 28 = 136.
    const int top = kStepButtonTop + kStepButtonPitch * static_cast<int>(i);
    button->setGeometry(kStepButtonLeft, top, kStepButtonRight - kStepButtonLeft, 24);
    // A child added to a parent that is already visible stays hidden until it is shown.
    button->show();
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id, kNotifyClicked); });
    m_pageButtons.push_back(button);
  }
  if (!m_pages.empty()) ActivateStep(0, false);
}

void CHLVWizard::ActivateStep(int index, bool forward) {
  const int before = m_nCurrent;
  CHLVWizardStep* previousPage = m_pCurrentPage;
  QPushButton* previousButton = m_pCurrentButton;
  // Comes first because the same page may be opened again below, and its LoadData could then
  // overwrite unsaved input.
  if (m_pCurrentPage) m_pCurrentPage->SaveData();

  int target = index;
  // A failed check lowers target to the failing page, which the same pass then opens. From page 1
  // to page 4 with page 2 invalid: 0 is passed over, 1 is checked and passes, 2 fails and is
  // opened; 3 is not checked.
  for (int i = 0; i < StepCount(); ++i) {
    if (i != target) {
      // Only pages from the current one up to the target are checked, and only going forward.
      if (i >= m_nCurrent && i < target) {
        const bool valid = m_pages[static_cast<std::size_t>(i)]->Validate(true);
        if (!valid && forward) target = i;
      }
      if (i != target) continue;
    }
    CHLVWizardStep* page = m_pages[static_cast<std::size_t>(i)];
    m_pCurrentPage = page;
    m_pCurrentButton = m_pageButtons.empty() ? nullptr : m_pageButtons[static_cast<std::size_t>(i)];
    page->LoadData();
    page->show();
    if (m_pCurrentButton) m_pCurrentButton->setFont(m_boldFont);
    m_pHeader->SetBitmap(page->GetHeaderBitmapID());
    // A page may leave these untouched, as the base class does, so they need a start value.
    int titleId = 0, subtitleId = 0;
    page->GetHeaderTextIDs(titleId, subtitleId);
    m_pHeader->SetTexts(titleId, subtitleId);
    m_nCurrent = i;
    break;
  }

  // When a check fails on the current page, old and new page are the same and must stay visible,
  // with the button still bold.
  if (m_nCurrent != before || previousPage != m_pCurrentPage) {
    if (previousPage && previousPage != m_pCurrentPage) previousPage->hide();
    if (previousButton && previousButton != m_pCurrentButton) previousButton->setFont(m_normalFont);
  }
  CommandButton(kBack)->setEnabled(m_nCurrent != 0);
  CommandButton(kNext)->setEnabled(m_nCurrent != StepCount() - 1);
  // On the last page but one the button gets another text, since OnNext starts the run there
  // instead of turning the page.
  CommandButton(kNext)->setText(hlv::LoadQString(m_nCurrent == StepCount() - 2 ? 4505 : 4502));
}

bool CHLVWizard::OnCommand(int id, int code) {
  if (code != kNotifyClicked) return false;
  switch (id) {
    case kBack:
      if (m_nCurrent > 0) ActivateStep(m_nCurrent - 1, false);
      return true;
    case kNext: OnNext(); return true;
    case kCancel: OnCancelButton(); return true;
    case kHelp: ShowHelp(); return true;
    case kAbout: ShowAbout(); return true;
    case kSettings: ShowSettings(); return true;
    default: break;
  }
  if (id >= kFirstPageButton && id <= kLastPageButton) {
    const int index = id - kFirstPageButton;
    // Passing true suits lower pages too, as no page then lies in the range to be checked. Id 212
    // is page 2; a click on the current page's own button does nothing but counts as handled.
    if (index < StepCount() && index != m_nCurrent) ActivateStep(index, true);
    return true;
  }
  return false;
}

void CHLVWizard::OnNext() {
  // With five pages, indexes 0 to 2 turn to the next page and index 3 starts the run.
  if (m_nCurrent >= StepCount() - 2) StartExecution();
  else ActivateStep(m_nCurrent + 1, true);
}

void CHLVWizard::StartExecution() {
  // Casts across to a second base class: a page without CHLVRunPreparation gives null and is not
  // asked.
  if (auto* page = dynamic_cast<CHLVRunPreparation*>(m_pCurrentPage)) page->PrepareRun();
  // Locked before StartRun, so that no click can leave the page handed to the runner. Cancel stays
  // enabled, as it is the way to stop.
  for (QPushButton* button : m_pageButtons) button->setEnabled(false);
  CommandButton(kBack)->setEnabled(false);
  CommandButton(kNext)->setEnabled(false);
  CommandButton(kCancel)->setText(hlv::LoadQString(4506));
  if (m_pRunner) {
    m_pRunner->StartRun(this, m_pCurrentPage);
  } else {
    RunFinished();  // nothing to run: the frame returns to normal at once
  }
}

void CHLVWizard::RunFinished() {
  // Queued on the frame, so the work runs in the frame's thread whichever thread calls, and is
  // dropped if the frame is destroyed first.
  QMetaObject::invokeMethod(this, [this] { OnRunFinished(); }, Qt::QueuedConnection);
}

void CHLVWizard::OnRunFinished() {
  for (QPushButton* button : m_pageButtons) button->setEnabled(true);
  CommandButton(kBack)->setEnabled(true);
  CommandButton(kNext)->setEnabled(true);
  CommandButton(kCancel)->setText(hlv::LoadQString(4503));
  // Emitted last, so that button states set by a listener, for example through ActivateStep, are
  // not overwritten here.
  emit runFinished();
}

void CHLVWizard::OnCancelButton() {
  if (m_pRunner && m_pRunner->IsRunning()) {
    const auto answer = nr::ShowMessageBox(hlv::LoadString(4020), hlv::TitleAndVersion(), nr::kMbYesNo | nr::kMbIconWarning);
    if (answer == nr::kIdYes) m_pRunner->Stop();
    // During a run the window stays open whatever the answer; Yes only asks the runner to stop.
    return;
  }
  if (QWidget* top = parentWidget()) {
    // Closing waits for the event loop, so the click handler has returned before the window can go
    // away.
    QMetaObject::invokeMethod(top, [top] { top->close(); }, Qt::QueuedConnection);
  }
}

void CHLVWizard::ShowHelp() {
  // There is no page to take a help id from until the first ActivateStep.
  if (!m_pCurrentPage) return;
  hlv::OpenUrl(hlv::HelpPage(m_pCurrentPage->GetHelpContextID()));
}

void CHLVWizard::ShowAbout() { hlv::ShowAboutDialog(this, m_pSettings); }

void CHLVWizard::ShowSettings() { hlv::ShowSettingsDialog(this, m_pSettings); }

void CHLVWizard::SetSessionName(const std::u16string& name) {
  m_strSessionName = name;
  // The name changes at once but the signal comes later, so after two quick calls both signals
  // find the second name.
  QMetaObject::invokeMethod(this, [this] { emit sessionNameChanged(); }, Qt::QueuedConnection);
}
