#include "app/customize/ui/CHLVWarning.h"

#include <QPainter>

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

void CHLVWarning::SetError(const CHLVStepConfigTreeElement* element) {
  HLVWarningMessage message;
  if (element) message = HLVWarningFor(*element);
  m_strMessage = hlv::ToQ(message.Text());
  m_nSeverity = message.severity;
  update();
}

void CHLVWarning::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(rect().adjusted(50, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strMessage);
  static constexpr std::uint32_t kPictures[] = {6253, 6254, 6252};
  if (m_nSeverity >= 0 && m_nSeverity <= 2) {
    const QPixmap picture = hlv::LoadPicture(kPictures[m_nSeverity]);
    if (!picture.isNull()) painter.drawPixmap(3, 3, 32, 32, picture);
  }
}
