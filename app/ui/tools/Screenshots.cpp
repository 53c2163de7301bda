// Renders every dialog template, and the main window on each of its pages, to PNG files for
// review: tavrel-screenshots <folder> [scale]. Runs offscreen; no database is contacted.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <filesystem>

#include "app/ui/CHLVDialog.h"
#include "app/ui/HLVResources.h"
#include "app/ui/tools/ScreenshotPages.h"
#include "platform/resources/DialogTemplate.h"

#ifdef NR_WITH_FILTER_EDITOR_PICTURE
namespace hlv {
int RenderFilterEditor(const QString& folder);  // app/customize/ui/tools
}
#endif
#ifdef NR_WITH_SCHEDULING_PAGE
void HLVInstallSchedulingPage();  // app/scheduler/ui
namespace hlv {
int RenderTaskWizard(const QString& folder);  // app/scheduler/ui/tools
}
#endif
#ifdef NR_WITH_CUSTOMIZATION_PAGE
void HLVInstallCustomizationPage();  // app/customize/ui
namespace hlv {
int RenderCustomizationWindows(const QString& folder);  // app/customize/ui/tools
}
#endif

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [scale]\n", argv[0]);
    return 2;
  }
  if (argc > 2) qputenv("QT_SCALE_FACTOR", argv[2]);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
#ifdef NR_WITH_SCHEDULING_PAGE
  HLVInstallSchedulingPage();
#endif
#ifdef NR_WITH_CUSTOMIZATION_PAGE
  HLVInstallCustomizationPage();
#endif
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);

  int written = 0;
  auto save = [&](QWidget& widget, const QString& name) {
    widget.ensurePolished();
    widget.show();
    QApplication::processEvents();
    if (widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) ++written;
    widget.hide();
  };

  // Every template as its plain controls.
  const auto root = hlv::ResourceRoot();
  for (const auto& library : std::filesystem::directory_iterator(root)) {
    const auto dialogs = library.path() / hlv::kBuiltInLanguage / "dialogs";
    if (!std::filesystem::is_directory(dialogs)) continue;
    for (const auto& file : std::filesystem::directory_iterator(dialogs)) {
      const auto id = static_cast<unsigned>(std::stoul(file.path().stem().string()));
      CHLVDialog dialog(id, nullptr);
      if (!dialog.BuildWindow()) continue;
      save(dialog, QStringLiteral("template-%1").arg(id));
    }
  }
#ifdef NR_WITH_FILTER_EDITOR_PICTURE
  written += hlv::RenderFilterEditor(folder);
#endif
  written += hlv::RenderProgramWindows(folder);
#ifdef NR_WITH_SCHEDULING_PAGE
  written += hlv::RenderTaskWizard(folder);
#endif
#ifdef NR_WITH_CUSTOMIZATION_PAGE
  written += hlv::RenderCustomizationWindows(folder);
#endif
  std::printf("%d pictures in %s\n", written, qPrintable(folder));
  return 0;
}
