/*
 * Paints a severity picture and a wrapped message about one tree element. SetError takes both from
 * HLVWarningFor, stores them and schedules a repaint, and paintEvent draws from that stored copy.
 * The element itself is not kept, so SetError must be called again after its state changes.
 */
#include "app/customize/ui/CHLVWarning.h"

#include <QPainter>
#include <algorithm>

#include "app/customize/HLVTreePictures.h"
#include "app/customize/HLVWarningRules.h"
#include "app/ui/HLVResources.h"

CHLVWarning::CHLVWarning() : m_strMessage(hlv::LoadQString(5209)) {}

void CHLVWarning::Create(const QRect& rect, QWidget* parent, int id) {
  setParent(parent);
  setObjectName(QString::number(id));
  setGeometry(rect);
  if (parent) setFont(parent->font());  // the parent's font, as the panel always kept it
  show();
}

// A null element leaves the default HLVWarningMessage in place, and its text and severity are
// shown.
void CHLVWarning::SetError(const CHLVStepConfigTreeElement* element) {
  HLVWarningMessage message;
  if (element) message = HLVWarningFor(*element);
  m_strMessage = hlv::ToQ(message.Text());
  m_nSeverity = message.severity;
  update();
}

std::uint32_t CHLVWarning::PictureId() const { return HLVSeverityPicture(m_nSeverity); }

void CHLVWarning::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(TextRect(), kTextFlags, m_strMessage);
  if (const std::uint32_t id = PictureId()) {
    const QPixmap picture = hlv::LoadPicture(id);
    // The picture shrinks with a low panel: a height of 20 leaves at most 14 pixels, and below 6
    // the clamp keeps the side from going negative.
    const int side = std::clamp(height() - 2 * kPictureMargin, 0, kSeverityPictureSize);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture.isNull()) painter.drawPixmap(kPictureMargin, (height() - side) / 2, side, side, picture);
  }
}

// The left 50 pixels stay free even when no picture is painted, so the text doesn't shift with the
// severity.
QRect CHLVWarning::TextRect() const { return rect().adjusted(50, kPictureMargin, -kPictureMargin, -kPictureMargin); }
