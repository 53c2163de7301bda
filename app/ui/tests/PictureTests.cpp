// Texts drawn over a background picture keep clear of the picture's emblem, and picture buttons
// stay sharp: at 200% they are drawn from pictures of twice the size. At 100% and 200% scale.
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/CHLVCommonControls.h"
#include "app/ui/CHLVStepWelcome.h"
#include "app/ui/CHalvardAbout.h"
#include "app/ui/HLVResources.h"
#include "app/ui/tests/AtScale.h"
#include "app/ui/tests/UiTestSupport.h"

namespace {

// The part of a background that is drawn over its plain wash: the pixels that differ clearly
// from the wash at the row's left end, in the picture's own pixels.
QRect Emblem(const QPixmap& background) {
  const QImage image = background.toImage().convertToFormat(QImage::Format_RGB32);
  QRect found;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb wash = image.pixel(0, y);
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(wash)) + std::abs(qGreen(p) - qGreen(wash)) + std::abs(qBlue(p) - qBlue(wash)) > 24)
        found |= QRect(x, y, 1, 1);
    }
  }
  const qreal ratio = background.devicePixelRatio();
  return QRectF(QPointF(found.topLeft()) / ratio, QSizeF(found.size()) / ratio).toAlignedRect();
}

// Where a label draws its text, in its parent's coordinates.
QRect DrawnText(const QLabel& label) {
  const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? int{Qt::TextWordWrap} : 0);
  return QFontMetrics(label.font()).boundingRect(label.contentsRect(), flags, label.text()).translated(label.pos());
}

constexpr int kClearance = 8;  // pixels between a text and the emblem

struct Window {
  std::string name;
  unsigned picture;         // the background, drawn at the window's top left
  std::vector<int> texts;   // the labels drawn over it
  std::function<std::shared_ptr<CHLVDialog>(QWidget* host)> open;
};

struct WindowAtScale {
  Window window;
  int scale;
};
void PrintTo(const WindowAtScale& w, std::ostream* os) { *os << w.window.name << " at " << w.scale * 100 << "%"; }

std::vector<WindowAtScale> Cases() {
  const Window windows[] = {
      {"AboutNotice", 6150, {2911, 2912, 2561, 2562, 2563},
       [](QWidget*) {
         auto about = std::make_shared<CHalvardAbout>(nullptr);
         about->BuildWindow();
         return about;
       }},
      {"WelcomeMakerLines", 6200, {301, 302, 3506, 304, 305},
       [](QWidget* host) {
         auto page = std::make_shared<CHLVStepWelcome>(nullptr, host);
         page->Create();
         return page;
       }},
  };
  std::vector<WindowAtScale> all;
  for (const Window& w : windows)
    for (int scale : {1, 2}) all.push_back({w, scale});
  return all;
}

class TextOverPicture : public testing::TestWithParam<WindowAtScale> {
 protected:
  uitest::UiFixtureState ui_;
};

TEST_P(TextOverPicture, KeepsClearOfTheEmblem) {
  const WindowAtScale& c = GetParam();
  if (uitest::ProcessScale() != c.scale) {
    uitest::RunCurrentTestAtScale(c.scale);
    return;
  }
  QWidget host;
  host.resize(1200, 800);
  const std::shared_ptr<CHLVDialog> window = c.window.open(&host);
  ASSERT_TRUE(window->IsBuilt());
  const QRect emblem = Emblem(hlv::LoadPicture(c.window.picture));
  ASSERT_FALSE(emblem.isEmpty());
  for (int id : c.window.texts) {
    const auto* label = window->Item<QLabel>(id);
    ASSERT_NE(label, nullptr) << id;
    const QRect text = DrawnText(*label);
    EXPECT_FALSE(text.intersects(emblem.adjusted(-kClearance, -kClearance, kClearance, kClearance)))
        << id << " \"" << label->text().left(40).toStdString() << "\" drawn at " << text.x() << "," << text.y() << " "
        << text.width() << "x" << text.height() << " reaches the emblem at " << emblem.x() << "," << emblem.y() << " "
        << emblem.width() << "x" << emblem.height();
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, TextOverPicture, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<WindowAtScale>& info) {
                           return info.param.window.name + "At" + std::to_string(info.param.scale * 100);
                         });

class PictureButtons : public testing::TestWithParam<int> {
 protected:
  uitest::UiFixtureState ui_;
};

// The About box's picture buttons keep their size and, at 200%, are drawn from pictures with a
// pixel for every screen pixel.
TEST_P(PictureButtons, AreDrawnFromPicturesOfTheScreensScale) {
  const int scale = GetParam();
  if (uitest::ProcessScale() != scale) {
    uitest::RunCurrentTestAtScale(scale);
    return;
  }
  CHalvardAbout about(nullptr);
  ASSERT_TRUE(about.BuildWindow());
  for (int id : {2869, 2567}) {
    const auto* button = about.Item<CHLVPicHoverButton>(id);
    ASSERT_NE(button, nullptr) << id;
    const QPixmap& picture = button->CurrentPicture();
    EXPECT_EQ(picture.devicePixelRatio(), scale) << id;
    EXPECT_EQ(picture.size(), QSize(id == 2567 ? 225 : 150, 35) * scale) << id;
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(id == 2567 ? 225 : 150, 35)) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, PictureButtons, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param * 100); });

}  // namespace
