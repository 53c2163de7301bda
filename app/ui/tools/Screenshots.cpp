// Renders every window of the catalogue to a PNG file named after it, for review:
// tavrel-screenshots <folder> [scale]. Runs offscreen; no database is contacted.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "app/ui/tools/WindowCatalogue.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [scale]\n", argv[0]);
    return 2;
  }
  if (argc > 2) qputenv("QT_SCALE_FACTOR", argv[2]);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);

  int written = 0;
  for (const hlv::CatalogueEntry& entry : hlv::AllWindows()) {
    const hlv::OpenedWindow window = entry.open();
    if (!window.widget) {
      std::fprintf(stderr, "%s: not built\n", entry.name.c_str());
      continue;
    }
    const QString file = folder + QLatin1Char('/') + QString::fromStdString(entry.name) + QStringLiteral(".png");
    if (window.widget->grab().save(file)) ++written;
    window.widget->hide();
  }
  std::printf("%d pictures in %s\n", written, qPrintable(folder));
  return 0;
}
