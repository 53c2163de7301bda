// Every window of the program, at 100% and 200% scale, offscreen: each visible control whose text
// is drawn is big enough for its text by the font's metrics and the style's margins for that kind
// of control, lies inside the visible part of its parent and lies over none of its siblings. The
// rows of lists and trees count as texts too: each cell is as wide and high as its item needs, as
// the list's own delegate measures it, so no cell shows its text cut short.

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/tests/AtScale.h"
#include "app/ui/tests/UiTestSupport.h"
#include "app/ui/tools/WindowCatalogue.h"

namespace {

struct WindowAtScale {
  std::string name;
  std::function<hlv::OpenedWindow()> open;
  int scale;
};
void PrintTo(const WindowAtScale& w, std::ostream* os) { *os << w.name << " at " << w.scale * 100 << "%"; }

std::vector<WindowAtScale> AllWindowsAtBothScales() {
  std::vector<WindowAtScale> all;
  for (const hlv::CatalogueEntry& entry : hlv::AllWindows())
    for (int scale : {1, 2}) all.push_back({entry.name, entry.open, scale});
  return all;
}

// ---- what a control needs for its text

QString Describe(const QWidget* w) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
  else if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
  else if (auto* group = qobject_cast<const QGroupBox*>(w)) text = group->title();
  QString path;
  for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
    path.prepend(QStringLiteral("/%1#%2").arg(QString::fromLatin1(p->metaObject()->className()), p->objectName()));
  return text.isEmpty() ? path : QStringLiteral("%1 \"%2\"").arg(path, text.left(60));
}

class Check {
 public:
  std::vector<std::string> faults;

  void Fault(const QWidget* w, const QString& what) { faults.push_back((Describe(w) + QStringLiteral(": ") + what).toStdString()); }

  static QString Size(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

  void NeedsAtLeast(const QWidget* w, QSize needed, QSize has, const QString& what) {
    if (needed.width() > has.width() || needed.height() > has.height())
      Fault(w, QStringLiteral("%1 needs %2, has %3").arg(what, Size(needed), Size(has)));
  }

  void Label(const QLabel* label) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return;
    const QFontMetrics metrics(label->font());
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? int{Qt::TextWordWrap} : 0);
    if (label->buddy()) flags |= Qt::TextShowMnemonic;  // a linked label draws "&x" as an underlined x
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, label->text());
    NeedsAtLeast(label, needed.size(), room.size(), QStringLiteral("text"));
  }

  void Button(QPushButton* button) {
    if (button->text().isEmpty()) return;
    const QStyle* style = button->style();
    const QFontMetrics metrics(button->font());
    QSize needed = metrics.size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull()) needed.rwidth() += button->iconSize().width() + 4;
    const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    needed += QSize(style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) + frame, frame);
    NeedsAtLeast(button, needed, button->size(), QStringLiteral("push button text"));
  }

  void CheckOrRadio(QAbstractButton* button, QStyle::ContentsType type) {
    if (button->text().isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QFontMetrics metrics(button->font());
    const QSize text = metrics.size(Qt::TextShowMnemonic, button->text());
    const QSize needed = button->style()->sizeFromContents(type, &option, text, button);
    NeedsAtLeast(button, needed, button->size(), QStringLiteral("check or radio text"));
  }

  void Group(const QGroupBox* group) {
    if (group->title().isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group->isFlat()) option.features |= QStyleOptionFrame::Flat;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QSize text = QFontMetrics(group->font()).size(Qt::TextShowMnemonic, group->title());
    if (!group->rect().contains(title) || title.width() < text.width() || title.height() < text.height())
      Fault(group, QStringLiteral("title needs %1 inside the box, has %2 at %3,%4 in %5")
                       .arg(Size(text), Size(title.size()))
                       .arg(title.x())
                       .arg(title.y())
                       .arg(Size(group->size())));
  }

  // A control a group box frames lies below the line the style draws round it, not across it.
  void InsideFrame(QGroupBox* group, const QWidget* inside) {
    const int line = group->y() + FrameLineTop(*group);
    const QRect box = inside->geometry();
    if (box.top() <= line)
      Fault(inside, QStringLiteral("at %1,%2 %3 crosses the frame line at %4 of ")
                        .arg(box.x())
                        .arg(box.y())
                        .arg(Size(box.size()))
                        .arg(line) +
                        Describe(group));
  }

  // The top of the frame line as the style draws it: the first drawn pixel from the top in a
  // column near the box's right edge, clear of its title.
  static int FrameLineTop(QGroupBox& group) {
    const QImage image = group.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const int x = image.width() - 1 - qRound(8 * ratio);
    if (x < 0) return 0;
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) != image.pixel(x, 0)) return static_cast<int>(y / ratio);
    return 0;
  }

  void Combo(const QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QFontMetrics metrics(combo->font());
    for (int i = 0; i < combo->count(); ++i) {
      const QString text = combo->itemText(i);
      if (text.isEmpty()) continue;
      QSize contents(metrics.horizontalAdvance(text), metrics.height());
      if (!combo->itemIcon(i).isNull()) contents.rwidth() += combo->iconSize().width() + 4;
      const QSize needed = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo);
      if (needed.width() > combo->width() || needed.height() > combo->height())
        Fault(combo, QStringLiteral("item \"%1\" needs %2, has %3").arg(text, Size(needed), Size(combo->size())));
    }
  }

  void Tabs(const QTabBar* bar) {
    const QFontMetrics metrics(bar->font());
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
      QSize needed(metrics.horizontalAdvance(bar->tabText(i)) + space, metrics.height());
      if (!bar->tabIcon(i).isNull()) needed.rwidth() += bar->iconSize().width() + 4;
      const QRect tab = bar->tabRect(i);
      if (needed.width() > tab.width() || needed.height() > tab.height() || !bar->rect().contains(tab))
        Fault(bar, QStringLiteral("tab \"%1\" needs %2 inside the strip, has %3 at %4")
                       .arg(bar->tabText(i), Size(needed), Size(tab.size()))
                       .arg(tab.x()));
    }
  }

  void Header(const QHeaderView* header) {
    if (!header || !header->isVisible() || !header->model()) return;
    const QFontMetrics metrics(header->font());
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
      if (header->isSectionHidden(i)) continue;
      const QString text = header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      const QSize needed(metrics.horizontalAdvance(text) + margin, metrics.height());
      const QSize has(header->sectionSize(i), header->height());
      if (needed.width() > has.width() || needed.height() > has.height())
        Fault(header, QStringLiteral("column \"%1\" needs %2, has %3").arg(text, Size(needed), Size(has)));
    }
  }

  // Every cell of a list's rows that shows a text, in the rows that can be scrolled to (a
  // tree's collapsed branches aside): its column is as wide, and its row as high, as the
  // list's delegate asks for the item.
  void Rows(const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(view->font());
    option.textElideMode = view->textElideMode();
    // As the view sets it for its own items: its icon size, else the style's small icon.
    const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
      for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
          const QModelIndex index = model->index(row, column, parent);
          const QRect cell = view->visualRect(index);
          if (cell.isEmpty()) continue;  // a hidden column or row, or a collapsed branch
          if (column == 0 && model->hasChildren(index)) walk(index);
          const QString text = index.data(Qt::DisplayRole).toString();
          if (text.isEmpty()) continue;
          const QSize needed = view->itemDelegateForIndex(index)->sizeHint(option, index);
          if (needed.width() > cell.width() || needed.height() > cell.height())
            Fault(view, QStringLiteral("row %1 column %2 \"%3\" needs %4, has %5")
                            .arg(row)
                            .arg(column)
                            .arg(text.left(60), Size(needed), Size(cell.size())));
        }
      }
    };
    walk(QModelIndex());
  }

  // A control's own text; returns whether it is a control (its children are its own parts).
  bool Control(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return Label(label), true;
    if (auto* check = qobject_cast<QCheckBox*>(w)) return CheckOrRadio(check, QStyle::CT_CheckBox), true;
    if (auto* radio = qobject_cast<QRadioButton*>(w)) return CheckOrRadio(radio, QStyle::CT_RadioButton), true;
    if (auto* button = qobject_cast<QPushButton*>(w)) return Button(button), true;
    if (auto* combo = qobject_cast<QComboBox*>(w)) return Combo(combo), true;
    if (auto* bar = qobject_cast<QTabBar*>(w)) return Tabs(bar), true;
    if (auto* tree = qobject_cast<QTreeView*>(w)) {
      Header(tree->isHeaderHidden() ? nullptr : tree->header());
      return Rows(tree), true;
    }
    if (auto* table = qobject_cast<QTableView*>(w)) return Header(table->horizontalHeader()), Rows(table), true;
    if (auto* list = qobject_cast<QListView*>(w)) return Rows(list), true;
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
      Group(group);
      return false;  // a group box may hold controls of its own
    }
    // Controls without a caption are not measured: an edit's or a list's text scrolls, and a
    // progress bar, slider or time field shows no text of the program's.
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) ||
           qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QProgressBar*>(w) ||
           qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractSpinBox*>(w);
  }

  // The visible children of a container; `shown` is the part of the container that can be
  // seen, in its own coordinates.
  void Walk(QWidget* container, const QRect& shown) {
    std::vector<QWidget*> children;
    for (QWidget* child : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (!child->isWindow() && child->isVisible()) children.push_back(child);
    for (std::size_t i = 0; i < children.size(); ++i) {
      QWidget* child = children[i];
      const QRect box = child->geometry();
      if (!shown.contains(box))
        Fault(child, QStringLiteral("lies at %1,%2 %3, outside the visible part %4,%5 %6 of its parent")
                         .arg(box.x())
                         .arg(box.y())
                         .arg(Size(box.size()))
                         .arg(shown.x())
                         .arg(shown.y())
                         .arg(Size(shown.size())));
      for (std::size_t j = i + 1; j < children.size(); ++j) {
        const QRect other = children[j]->geometry();
        if (!box.intersects(other)) continue;
        // A group box frames the controls inside it, inside its frame line.
        auto* group = qobject_cast<QGroupBox*>(child);
        QWidget* inside = children[j];
        if (!group || !box.contains(other)) {
          group = qobject_cast<QGroupBox*>(children[j]);
          inside = child;
        }
        if (group && group->geometry().contains(inside->geometry()))
          InsideFrame(group, inside);
        else
          Fault(child, QStringLiteral("lies over ") + Describe(children[j]));
      }
      if (!Control(child)) Walk(child, (shown & box).translated(-box.topLeft()));
    }
  }
};

class ReadableText : public testing::TestWithParam<WindowAtScale> {};

TEST_P(ReadableText, EveryTextIsWholeAndNoControlIsCutOrCovered) {
  const WindowAtScale& window = GetParam();
  if (uitest::ProcessScale() != window.scale) {
    uitest::RunCurrentTestAtScale(window.scale);
    return;
  }
  const uitest::UiFixtureState boxes;  // a box shown while the window opens answers its default
  const hlv::OpenedWindow opened = window.open();
  ASSERT_NE(opened.widget, nullptr) << window.name << " was not built";
  Check check;
  check.Walk(opened.widget, opened.widget->rect());
  for (const std::string& fault : check.faults) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(Windows, ReadableText, testing::ValuesIn(AllWindowsAtBothScales()),
                         [](const testing::TestParamInfo<WindowAtScale>& info) {
                           return info.param.name + "At" + std::to_string(info.param.scale * 100);
                         });

}  // namespace
