// Draws the program's pictures (header bands, backgrounds, icon, picture buttons) into
// resources/Tavrel/English/pictures. Run by scripts/draw-pictures.sh; the results are kept
// in the tree, so the build never needs this.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

const QColor kNavy(0x09, 0x12, 0x33), kBlue(0x1F, 0x5F, 0xB4), kTeal(0x1B, 0x9A, 0x8E), kPale(0xEE, 0xF3, 0xFA);

// Two database drums joined by an arrow: the program's emblem.
void Emblem(QPainter& p, QRectF box, qreal opacity = 1.0) {
  p.save();
  p.setOpacity(opacity);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = box.width(), h = box.height();
  auto drum = [&](QRectF r, QColor colour) {
    const qreal lid = r.height() * 0.22;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + lid / 2);
    body.lineTo(r.left(), r.bottom() - lid / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - lid, r.width(), lid), 180, 180);
    body.lineTo(r.right(), r.top() + lid / 2);
    body.arcTo(QRectF(r.left(), r.top(), r.width(), lid), 0, 180);
    p.setPen(QPen(colour.darker(140), std::max<qreal>(1.0, w / 60)));
    p.setBrush(colour);
    p.drawPath(body);
    p.setBrush(colour.lighter(135));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
  };
  drum(QRectF(box.left(), box.top() + h * 0.25, w * 0.36, h * 0.7), kBlue);
  drum(QRectF(box.left() + w * 0.64, box.top() + h * 0.05, w * 0.36, h * 0.7), kTeal);
  p.setPen(QPen(kNavy, std::max<qreal>(1.5, w / 18), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF from(box.left() + w * 0.34, box.top() + h * 0.62), to(box.left() + w * 0.64, box.top() + h * 0.38);
  p.drawLine(from, to);
  p.drawLine(to, to + QPointF(-w * 0.12, 0));
  p.drawLine(to, to + QPointF(0, h * 0.12));
  p.restore();
}

QImage Header(int which) {
  QImage image(1200, 58, QImage::Format_ARGB32);
  QPainter p(&image);
  QLinearGradient band(0, 0, 1200, 0);
  band.setColorAt(0, QColor(0xDD, 0xE8, 0xF6));
  band.setColorAt(0.35, Qt::white);
  band.setColorAt(1, Qt::white);
  p.fillRect(image.rect(), band);
  Emblem(p, QRectF(24, 6, 54, 46));
  // A row of dots marks the step.
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 6; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(i < which ? kBlue : QColor(0xC8, 0xD3, 0xE3));
    p.drawEllipse(QPointF(96 + i * 11, 29), 3.5, 3.5);
  }
  return image;
}

// A pale wash with the emblem faintly at the right, its box's top `emblemTop` pixels down.
QImage Background(int width, int height, int emblemTop) {
  QImage image(width, height, QImage::Format_ARGB32);
  QPainter p(&image);
  QLinearGradient wash(0, 0, 0, height);
  wash.setColorAt(0, Qt::white);
  wash.setColorAt(1, kPale);
  p.fillRect(image.rect(), wash);
  Emblem(p, QRectF(width - 250, emblemTop, 220, 190), 0.12);
  return image;
}

// A picture button of width x height, drawn `scale` times as large for screens at that scale.
QImage Button(int width, int height, int state, const char* caption, int scale = 1) {
  QImage image(width * scale, height * scale, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QColor face = state == 0 ? kBlue : state == 1 ? kBlue.darker(130) : kBlue.lighter(125);
  p.setPen(QPen(face.darker(140), 1));
  p.setBrush(face);
  p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 6, 6);
  p.setPen(Qt::white);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(height / 2 - 2);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(0, 0, width, height).translated(state == 1 ? 1 : 0, state == 1 ? 1 : 0), Qt::AlignCenter,
             QString::fromLatin1(caption));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  auto save = [&](const QImage& image, int id) { image.save(folder + QStringLiteral("/%1.png").arg(id)); };
  // The same picture at twice the size, which the program shows at 200% and more.
  auto saveSharp = [&](const QImage& image, int id) { image.save(folder + QStringLiteral("/%1@2x.png").arg(id)); };
  for (int step = 1; step <= 6; ++step) save(Header(step), 6200 + step);
  save(Header(6), 101);
  // The welcome page's emblem stands high enough to leave the maker's lines under it free.
  save(Background(720, 440, 130), 6200);
  save(Background(650, 380, 150), 6150);
  QImage icon(64, 64, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  {
    QPainter p(&icon);
    Emblem(p, QRectF(4, 6, 56, 52));
  }
  save(icon, 6000);
  // Picture buttons of the About box: visit the web site (normal, pressed, hover) and close.
  const struct {
    int id, width, state;
    const char* caption;
  } buttons[] = {{6366, 150, 0, "Web site"}, {6370, 150, 1, "Web site"}, {6368, 150, 2, "Web site"},
                 {6164, 225, 0, "Close"},    {6165, 225, 1, "Close"},    {6163, 225, 2, "Close"}};
  for (const auto& b : buttons) {
    save(Button(b.width, 35, b.state, b.caption), b.id);
    saveSharp(Button(b.width, 35, b.state, b.caption, 2), b.id);
  }
  std::printf("pictures written to %s\n", qPrintable(folder));
  return 0;
}
