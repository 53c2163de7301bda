#pragma once
// Small controls the dialogs share: a label with its own font and colour, a hyperlink, a
// picture button with a hover image, and a combo box that draws separator lines.

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVector>

// A label with its own font and text colour, drawn over whatever lies behind it.
class CHLVColorStatic : public QLabel {
  Q_OBJECT

 public:
  explicit CHLVColorStatic(QWidget* parent = nullptr);
  // height in pixels, weight 100 to 900 as Windows fonts have it.
  void SetFont(const QString& face, int height, QColor colour, int weight);
  QColor Colour() const { return m_colour; }

 private:
  QColor m_colour = Qt::black;
};

// A text that opens its address when clicked or when Space is pressed on it.
class CHLVHyperLink : public QLabel {
  Q_OBJECT

 public:
  enum Option : int {
    kUnderline = 0x01,
    kUseHover = 0x02,
    kAutoSize = 0x04,
    kOpenOnPress = 0x08,
    kFocusOnClick = 0x10,
    kNoHandCursor = 0x20,
    kNoPressedColour = 0x40,
  };
  static inline const QColor kNormal{0, 0, 255}, kPressed{0, 0, 255}, kVisited{128, 0, 128}, kHover{255, 0, 0};

  explicit CHLVHyperLink(QWidget* parent = nullptr);
  void SetURL(const QString& address);
  QString URL() const { return m_address; }
  bool GotoURL();  // false when the desktop refused it; the user has then been told
  bool IsVisited() const { return m_bVisited; }
  QColor CurrentColour() const;

  // The text for an opening failure code, as the link reports it.
  static QString FailureText(int code);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Restyle();

  QString m_address;
  bool m_bPressed = false, m_bOver = false, m_bVisited = false;
  int m_nOptions = kUnderline | kUseHover | kAutoSize | kFocusOnClick;
};

// A button drawn from three pictures: normal, pressed and under the mouse.
class CHLVPicHoverButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CHLVPicHoverButton(QWidget* parent = nullptr);
  void SetBitmaps(const QPixmap& normal, const QPixmap& pressed, const QPixmap& hover, int width, int height);
  bool IsOver() const { return m_bOver; }
  // The picture drawn now: pressed, under the mouse, or normal.
  const QPixmap& CurrentPicture() const { return isDown() ? m_pressed : m_bOver ? m_hover : m_normal; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool m_bOver = false;
  bool m_bReady = true;
  QPixmap m_normal, m_pressed, m_hover;
};

// A combo box whose drop-down list draws a line under chosen items.
class CSeparatorComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit CSeparatorComboBox(QWidget* parent = nullptr);
  // A negative index counts from the end: -1 is the last-but-one item.
  void AddSeparator(int index);
  void ClearSeparators();
  // Items under which a line is drawn now: resolved indexes below the last item.
  QVector<int> LinesUnder() const;
  int ExtraItemHeight() const { return m_separators.isEmpty() ? 0 : 3; }

 private:
  QVector<int> m_separators;
};
