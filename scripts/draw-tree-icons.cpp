// Draws the small pictures of the customization page into resources/Tavrel/English/pictures:
// the selection boxes of the object tree (6050-6052), the icon of every node kind with its
// error and warning variants (6053-6082, views 6373-6378) and the severity pictures of the
// warnings line (6252-6254). Run by scripts/draw-pictures.sh; the results are kept in the tree.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&)>;

const QColor kOutline(0x4A, 0x5A, 0x70), kBlue(0x1F, 0x5F, 0xB4), kTeal(0x1B, 0x9A, 0x8E);
const QColor kFolder(0xF2, 0xC4, 0x4E), kFolderDark(0xB8, 0x8A, 0x1E), kGold(0xE0, 0xA8, 0x10);
const QColor kRed(0xD3, 0x2F, 0x2F), kAmber(0xF5, 0xB0, 0x1E), kGreen(0x2E, 0x9D, 0x4A);

QImage Picture(int size, const Draw& draw) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  draw(p);
  return image;
}

// ---- selection boxes ------------------------------------------------------------------------

void Box(QPainter& p) {
  p.setPen(kOutline);
  p.setBrush(Qt::white);
  p.drawRect(QRect(2, 2, 12, 12));  // a 13 x 13 box centred in the 16 x 16 cell
}

void Tick(QPainter& p) {
  Box(p);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kBlue, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  tick.moveTo(4.5, 8.5);
  tick.lineTo(7.0, 11.0);
  tick.lineTo(11.5, 5.0);
  p.drawPath(tick);
}

void Mixed(QPainter& p) {
  Box(p);
  p.fillRect(QRect(5, 5, 7, 7), kBlue.lighter(125));
}

// ---- node pictures ----------------------------------------------------------------------------

void Drum(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body(2.5, 1.5, 11, 13);
  QPainterPath path;
  path.moveTo(body.left(), body.top() + 2);
  path.lineTo(body.left(), body.bottom() - 2);
  path.arcTo(QRectF(body.left(), body.bottom() - 4, body.width(), 4), 180, 180);
  path.lineTo(body.right(), body.top() + 2);
  path.arcTo(QRectF(body.left(), body.top(), body.width(), 4), 0, 180);
  p.setPen(QPen(kBlue.darker(150), 1));
  p.setBrush(kBlue);
  p.drawPath(path);
  p.setBrush(kBlue.lighter(150));
  p.drawEllipse(QRectF(body.left(), body.top(), body.width(), 4));
  p.setPen(QPen(kBlue.lighter(170), 1));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(body.left(), body.top() + 4.5, body.width(), 4), 180 * 16, 180 * 16);
  p.drawArc(QRectF(body.left(), body.top() + 8, body.width(), 4), 180 * 16, 180 * 16);
}

void Folder(QPainter& p) {
  p.setPen(kFolderDark);
  p.setBrush(kFolder.darker(110));
  p.drawRect(QRect(1, 3, 6, 2));  // the tab
  p.setBrush(kFolder);
  p.drawRect(QRect(1, 4, 14, 10));
  p.setPen(kFolder.lighter(130));
  p.drawLine(2, 6, 14, 6);
}

// A grid of the given width; the header row is tinted; `column` >= 0 highlights one column.
void Grid(QPainter& p, const QColor& header, int column = -1) {
  const QRect frame(1, 2, 14, 12);
  p.setPen(Qt::NoPen);
  p.fillRect(frame, Qt::white);
  p.fillRect(QRect(2, 3, 13, 3), header);
  if (column >= 0) p.fillRect(QRect(2 + column * 5, 6, 4, 8), header.lighter(160));
  p.setPen(kOutline);
  p.setBrush(Qt::NoBrush);
  p.drawRect(frame);
  p.setPen(QColor(0xA8, 0xB4, 0xC4));
  p.drawLine(2, 9, 14, 9);
  p.drawLine(2, 12, 14, 12);
  p.drawLine(6, 6, 6, 13);
  p.drawLine(10, 6, 10, 13);
  p.setPen(kOutline);
  p.drawLine(2, 6, 14, 6);
}

void Table(QPainter& p) { Grid(p, kBlue); }

// One column of a table, drawn as a tall cell with its header.
void Field(QPainter& p) {
  p.fillRect(QRect(4, 1, 8, 14), Qt::white);
  p.fillRect(QRect(5, 2, 7, 3), kTeal);
  p.setPen(kOutline);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(4, 1, 8, 14));
  p.drawLine(5, 5, 11, 5);
  p.setPen(QColor(0xA8, 0xB4, 0xC4));
  p.drawLine(5, 8, 11, 8);
  p.drawLine(5, 11, 11, 11);
}

// An index: sorted bars of growing length beside a downward arrow.
void Index(QPainter& p) {
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) p.fillRect(QRect(7, 2 + i * 3, 3 + i * 2, 2), kTeal);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kOutline, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(3.5, 2), QPointF(3.5, 13));
  p.drawLine(QPointF(1.5, 10.5), QPointF(3.5, 13));
  p.drawLine(QPointF(5.5, 10.5), QPointF(3.5, 13));
}

// A primary key: a golden key.
void PrimaryKey(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kGold.darker(150), 1));
  p.setBrush(kGold);
  p.drawEllipse(QRectF(1.5, 3.5, 7, 7));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(3.5, 5.5, 3, 3));
  p.setBrush(kGold);
  QPainterPath shaft;
  shaft.addRect(QRectF(8, 6, 7, 2.5));
  shaft.addRect(QRectF(11, 8, 1.5, 3));
  shaft.addRect(QRectF(13.5, 8, 1.5, 2.5));
  shaft.setFillRule(Qt::WindingFill);
  p.drawPath(shaft.simplified());
}

// A foreign key: two small tables joined by an arrow from the referencing one.
void ForeignKey(QPainter& p) {
  auto small = [&](QRect r, QColor header) {
    p.fillRect(r, Qt::white);
    p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 1, 2), header);
    p.setPen(kOutline);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
  };
  small(QRect(0, 1, 7, 7), kBlue);
  small(QRect(8, 8, 7, 7), kTeal);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(4, 9), QPointF(4, 12));
  p.drawLine(QPointF(4, 12), QPointF(7, 12));
  p.drawLine(QPointF(5.5, 10.5), QPointF(7, 12));
  p.drawLine(QPointF(5.5, 13.5), QPointF(7, 12));
}

// A view: a table seen through a lens.
void View(QPainter& p) {
  Grid(p, kTeal);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kOutline, 1.5));
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QRectF(6.5, 6.5, 6, 6));
  p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(12, 12), QPointF(14.5, 14.5));
}

// ---- marks laid over a node picture -----------------------------------------------------------

void ErrorMark(QPainter& p, QRectF r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kRed.darker(140), 1));
  p.setBrush(kRed);
  p.drawEllipse(r);
  const qreal inset = r.width() * 0.3;
  p.setPen(QPen(Qt::white, std::max<qreal>(1.4, r.width() / 8), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(r.topLeft() + QPointF(inset, inset), r.bottomRight() - QPointF(inset, inset));
  p.drawLine(r.topRight() + QPointF(-inset, inset), r.bottomLeft() + QPointF(inset, -inset));
  p.restore();
}

void WarningMark(QPainter& p, QRectF r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath triangle;
  triangle.moveTo(r.center().x(), r.top());
  triangle.lineTo(r.right(), r.bottom());
  triangle.lineTo(r.left(), r.bottom());
  triangle.closeSubpath();
  p.setPen(QPen(kAmber.darker(160), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kAmber);
  p.drawPath(triangle);
  const qreal w = std::max<qreal>(1.2, r.width() / 9), x = r.center().x();
  p.setPen(QPen(Qt::black, w, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(x, r.top() + r.height() * 0.36), QPointF(x, r.top() + r.height() * 0.66));
  p.drawPoint(QPointF(x, r.top() + r.height() * 0.84));
  p.restore();
}

void OkMark(QPainter& p, QRectF r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kGreen.darker(140), 1));
  p.setBrush(kGreen);
  p.drawEllipse(r);
  p.setPen(QPen(Qt::white, r.width() / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  tick.moveTo(r.left() + r.width() * 0.27, r.top() + r.height() * 0.52);
  tick.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.70);
  tick.lineTo(r.left() + r.width() * 0.74, r.top() + r.height() * 0.32);
  p.drawPath(tick);
  p.restore();
}

// A node picture with its error or warning mark in the lower right corner; the node is faded a
// little so the mark stands out.
Draw Marked(const Draw& node, int mark) {
  return [node, mark](QPainter& p) {
    node(p);
    if (mark == 0) return;
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(6.5, 6.5, 10, 10));  // a clear ring around the mark
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (mark == 1) ErrorMark(p, QRectF(7.5, 7.5, 8, 8));
    else WarningMark(p, QRectF(7, 7.5, 9, 8));
  };
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  int written = 0;
  auto save = [&](int id, int size, const Draw& draw) {
    if (Picture(size, draw).save(folder + QStringLiteral("/%1.png").arg(id))) ++written;
  };

  // Selection boxes: nothing selected, mixed, everything selected.
  save(6050, 16, Box);
  save(6051, 16, Mixed);
  save(6052, 16, Tick);

  // Node kinds in image-list order (database, tables, table, fields, field, indexes, index,
  // primary key, foreign keys, foreign key); each has normal, error and warning pictures.
  const Draw nodes[] = {Drum, Folder, Table, Folder, Field, Folder, Index, PrimaryKey, Folder, ForeignKey};
  for (int i = 0; i < 10; ++i) {
    for (int mark = 0; mark < 3; ++mark) save(6053 + 3 * i + mark, 16, Marked(nodes[i], mark));
  }

  // Views: the folder and the view, with error and warning variants.
  save(6373, 16, Folder);
  save(6374, 16, Marked(Folder, 2));
  save(6375, 16, Marked(Folder, 1));
  save(6376, 16, View);
  save(6377, 16, Marked(View, 1));
  save(6378, 16, Marked(View, 2));

  // The warnings line: warning, nothing wrong, error.
  save(6252, 32, [](QPainter& p) { WarningMark(p, QRectF(2, 3, 28, 25)); });
  save(6253, 32, [](QPainter& p) { OkMark(p, QRectF(3, 3, 26, 26)); });
  save(6254, 32, [](QPainter& p) { ErrorMark(p, QRectF(3, 3, 26, 26)); });

  std::printf("%d tree pictures written to %s\n", written, qPrintable(folder));
  return written == 42 ? 0 : 1;
}
