#pragma once
// The warnings panel under the customization tree: a severity picture and the message that
// explains the selected element's state (nothing wrong, an error or a warning). A message too
// long for one line wraps; the page makes the panel tall enough for two.

#include <QPixmap>
#include <cstdint>
#include <QString>
#include <QWidget>

class CHLVStepConfigTreeElement;

class CHLVWarning : public QWidget {
  Q_OBJECT

 public:
  CHLVWarning();

  void Create(const QRect& rect, QWidget* parent, int id);
  void SetError(const CHLVStepConfigTreeElement* element);

  const QString& Message() const { return m_strMessage; }
  int Severity() const { return m_nSeverity; }
  // The severity picture painted at the left; 0 for none.
  std::uint32_t PictureId() const;
  // Where the message is drawn, word-wrapped.
  QRect TextRect() const;
  static constexpr int kTextFlags = int{Qt::AlignLeft} | int{Qt::AlignVCenter} | int{Qt::TextWordWrap};

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static constexpr int kPictureMargin = 3;

  QString m_strMessage;
  int m_nSeverity = 0;
};
