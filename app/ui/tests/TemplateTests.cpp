// Every dialog template of the resource folders: the controls the code touches exist with the
// class it expects, no control leaves its dialog or lies over another, and no caption is cut.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "app/ui/CHLVDialog.h"
#include "app/ui/HLVResources.h"
#include "app/ui/tests/UiTestSupport.h"
#include "platform/resources/DialogTemplate.h"
#include "platform/text/Text.h"

namespace {

using nr::ControlClass;

// One expectation: the control with this id must exist in the template and be of this kind. Ids
// are unique only within a template's list: 2888 is a check box in 550 and an edit field in 6396.
struct Use {
  int id;
  ControlClass kind;
};

// The controls each window's code reaches by id.
const std::map<std::uint32_t, std::vector<Use>>& ControlsTheCodeTouches() {
  using C = ControlClass;
  // Built once and returned by reference, so callers may keep iterating over it. An empty list, as
  // for 100 and 2700, still demands that the template itself can be found. A window that starts to
  // reach another control by id needs an entry here, or a template without that control goes
  // unnoticed by this table.
  static const std::map<std::uint32_t, std::vector<Use>> uses{
      {100, {}},
      {300, {{301, C::Static}, {302, C::Static}, {3506, C::Static}, {304, C::Static}, {305, C::Link}}},
      {350,
       {{352, C::Combo}, {353, C::Button}, {354, C::Button}, {355, C::Button}, {356, C::Button}, {357, C::Static},
        {358, C::Static}}},
      {400, {{401, C::Combo}, {2842, C::Check}}},
      {450, {{451, C::Combo}}},
      {550,
       {{551, C::Progress}, {552, C::Progress}, {553, C::Edit}, {554, C::Combo}, {555, C::Button}, {556, C::Check},
        {2842, C::Check}, {2888, C::Check}}},
      {6396,
       {{2885, C::Edit}, {2886, C::Edit}, {2887, C::Edit}, {2888, C::Edit}, {2889, C::Edit}, {2892, C::Combo},
        {2893, C::Button}, {2891, C::Button}, {2894, C::Static}}},
      {1250,
       {{1251, C::Edit}, {1252, C::Edit}, {1253, C::Edit}, {1254, C::Edit}, {1255, C::Combo}, {1256, C::Combo},
        {1259, C::Combo}, {1260, C::Check}, {2842, C::Check}, {1257, C::Button}, {1258, C::Button}}},
      {6407,
       {{1251, C::Edit}, {1252, C::Edit}, {1253, C::Edit}, {1254, C::Edit}, {1255, C::Combo}, {1256, C::Combo},
        {1259, C::Combo}, {1260, C::Check}, {1261, C::Check}, {2842, C::Check}, {1257, C::Button},
        {1258, C::Button}}},
      {2550,
       {{2911, C::Static}, {2912, C::Static}, {2561, C::Static}, {2562, C::Link}, {2563, C::Link}, {2869, C::Button},
        {2567, C::Button}}},
      {2650, {{2651, C::Check}, {2652, C::Picture}, {2653, C::Static}, {1, C::Button}, {2, C::Button}}},
      {2600,
       {{2601, C::Combo}, {2602, C::Combo}, {2603, C::Check}, {2604, C::Check}, {2888, C::Check}, {2842, C::Check},
        {2843, C::Check}, {2772, C::Edit}, {2773, C::Button}, {1, C::Button}, {2, C::Button}}},
      {6360,
       {{2842, C::Check}, {2843, C::Edit}, {2844, C::Static}, {2845, C::Static}, {2846, C::Static}, {2847, C::Link},
        {1, C::Button}, {2, C::Button}}},
      {2700, {}},
      {1580, {{1581, C::Edit}, {1582, C::Button}, {1583, C::Static}, {1, C::Button}, {2, C::Button}}},
  };
  return uses;
}

// A parsed template with the name of the library folder it came from, which failure messages use
// to point at the right file.
struct TemplateFile {
  std::string library;
  std::uint32_t id;
  nr::DialogTemplate dialog;
};

// Walks the folders of the resource root and parses what lies in each one's "dialogs" folder for
// the built-in language. It reads the disk rather than the table above, so a template that the
// table does not list is checked as well.
std::vector<TemplateFile> AllTemplates() {
  std::vector<TemplateFile> all;
  const auto root = hlv::ResourceRoot();
  for (const auto& library : std::filesystem::directory_iterator(root)) {
    const auto folder = library.path() / hlv::kBuiltInLanguage / "dialogs";
    // Entries of the root without such a folder hold no templates and are passed over without a
    // failure.
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
      // The file's name is its id: the stem must begin with digits, because std::stoul throws on
      // anything else and that would end the calling test.
      const auto id = static_cast<std::uint32_t>(std::stoul(file.path().stem().string()));
      std::string error;
      auto parsed = nr::LoadDialogTemplate(library.path() / hlv::kBuiltInLanguage, id, &error);
      EXPECT_TRUE(parsed) << file.path() << ": " << error;
      // A template that cannot be parsed is reported by the line above and left out, so the
      // remaining ones are still checked.
      if (parsed) all.push_back({library.path().filename().string(), id, std::move(*parsed)});
    }
  }
  return all;
}

// The rectangle is in the template's own units, not in pixels. Controls that merely touch do not
// intersect: one at x 10 with width 20 covers 10 to 29, and its neighbour may start at 30.
QRect Box(const nr::DialogControl& c) { return QRect(c.x, c.y, c.width, c.height); }

TEST(Templates, EveryWindowFindsItsTemplate) {
  for (const auto& [id, uses] : ControlsTheCodeTouches()) {
    const auto found = hlv::FindTemplate(id);
    // Asserted rather than expected, since the result is dereferenced in the loop below.
    ASSERT_TRUE(found) << "template " << id;
    for (const auto& use : uses) {
      const auto* control = found->Find(use.id);
      ASSERT_NE(control, nullptr) << "template " << id << " lacks control " << use.id;
      // Names are compared instead of the enum values so that a failure prints readable classes.
      EXPECT_EQ(nr::ControlClassName(control->kind), nr::ControlClassName(use.kind))
          << "template " << id << " control " << use.id;
    }
  }
}

TEST(Templates, ControlsStayInsideTheirDialogAndApart) {
  const auto all = AllTemplates();
  // Guards against a walk that finds too little: with an empty list the loop below would pass
  // without checking anything.
  EXPECT_GE(all.size(), ControlsTheCodeTouches().size());
  for (const auto& t : all) {
    const QRect dialog(0, 0, t.dialog.width, t.dialog.height);
    const auto& controls = t.dialog.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const QRect a = Box(controls[i]);
      EXPECT_TRUE(dialog.contains(a)) << t.library << " " << t.id << ": control #" << i << " (id " << controls[i].id
                                      << ") leaves the dialog";
      // Starting at i + 1 visits each pair once, so the frame may be either of the two and both
      // directions are tested below.
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const QRect b = Box(controls[j]);
        if (!a.intersects(b)) continue;
        // A group frame holds the controls inside it.
        const bool framed = (controls[i].kind == ControlClass::Group && a.contains(b)) ||
                            (controls[j].kind == ControlClass::Group && b.contains(a));
        // A control that only partly overlaps a group frame fails too, because the frame has to
        // contain it completely.
        EXPECT_TRUE(framed) << t.library << " " << t.id << ": control #" << i << " (id " << controls[i].id
                            << ") lies over control #" << j << " (id " << controls[j].id << ")";
      }
    }
  }
}

// Captions fit their controls in the font the dialogs are shown in.
TEST(Templates, CaptionsAreNotCut) {
  uitest::UiFixtureState ui;
  for (const auto& t : AllTemplates()) {
    CHLVDialog dialog(t.id, nullptr);
    ASSERT_TRUE(dialog.BuildWindow()) << t.id;
    for (const auto& control : t.dialog.controls) {
      // Controls without a caption have nothing to cut, and those hidden at the start are not
      // measured.
      if (control.caption.empty() || control.Has(nr::kStyleHidden)) continue;
      QWidget* widget = nullptr;
      // Check boxes and radio buttons may have grown about their middle to the height they need.
      const QRect place = dialog.DluRect(control.x, control.y, control.width, control.height);
      // Widgets are matched by place, not by id. Left edge and width must agree exactly, while the
      // height may have grown evenly: a box planned at 100 to 119 and grown to 98 to 121 keeps its
      // centre at 109 and is found. Only direct children count, as their geometry is in the
      // dialog's coordinates.
      for (QWidget* child : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect at = child->geometry();
        if (at.left() == place.left() && at.width() == place.width() && at.top() <= place.top() &&
            at.bottom() >= place.bottom() && std::abs(at.center().y() - place.center().y()) <= 1)
          widget = child;
      }
      ASSERT_NE(widget, nullptr) << t.id;
      const QString where = QStringLiteral("template %1 caption \"%2\"").arg(t.id).arg(hlv::ToQ(control.caption));
      if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull()) {
        // A wrapping label needs a height that depends on its width, so it is asked for that
        // width; a single-line label has a fixed hint and is also checked for width below. One
        // pixel of height is forgiven.
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_LE(needed, label->height() + 1) << where.toStdString();
        if (!label->wordWrap()) {
          EXPECT_LE(label->sizeHint().width(), label->width()) << where.toStdString();
        }
      } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // A push button's size hint includes room around its text, so 12 pixels are forgiven: at a
        // width of 75 a hint of up to 87 passes. Check boxes and radio buttons get no allowance.
        EXPECT_LE(button->sizeHint().width(), button->width() + (qobject_cast<QPushButton*>(button) ? 12 : 0))
            << where.toStdString();
      }
    }
  }
}

// No two controls of a template, shown or hidden at first, mark the same access key: a key that
// two controls share only moves the focus between them and never presses the button or box.
TEST(Templates, EveryAccessKeyOfATemplateIsItsOwn) {
  for (const auto& t : AllTemplates()) {
    // Starts anew for each template, since the same key may be used again in another dialog. The
    // caption is kept only for the message.
    std::map<int, std::u16string> owners;
    for (const auto& control : t.dialog.controls) {
      const QKeySequence key = QKeySequence::mnemonic(hlv::ToQ(control.caption));
      // A caption without a mark gives an empty sequence, and key[0] below needs at least one
      // entry.
      if (key.isEmpty()) continue;
      // emplace leaves the first owner in place when the key is taken, so the message can name
      // both: "&Next" and "&New" both give Alt+N, and the first of them stays in the map.
      const auto [at, added] = owners.emplace(key[0].toCombined(), control.caption);
      EXPECT_TRUE(added) << "template " << t.id << ": \"" << nr::ToUtf8(control.caption) << "\" and \""
                         << nr::ToUtf8(at->second) << "\" share their key";
    }
  }
}

// A label whose caption marks an access key ("&x") is linked to the control that follows it in
// the template and shows its caption with the mark, which Qt draws underlined; any other label
// shows its caption plainly ("&&" as one "&") and is linked to nothing.
TEST(Templates, AccessKeyLabelsNameTheControlAfterThem) {
  uitest::UiFixtureState ui;
  int linked = 0;
  for (const auto& t : AllTemplates()) {
    CHLVDialog dialog(t.id, nullptr);
    ASSERT_TRUE(dialog.BuildWindow()) << t.id;
    // A plain dialog holds the template's controls in the template's order.
    const QList<QWidget*> widgets = dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Equal counts are what make index i name the same control in both lists, and they keep the
    // lookups below within range.
    ASSERT_EQ(widgets.size(), static_cast<qsizetype>(t.dialog.controls.size())) << t.id;
    for (std::size_t i = 0; i < t.dialog.controls.size(); ++i) {
      const auto& control = t.dialog.controls[i];
      auto* label = qobject_cast<QLabel*>(widgets[static_cast<qsizetype>(i)]);
      if (control.kind != ControlClass::Static || !label) continue;
      const QString caption = hlv::ToQ(control.caption);
      const QString where = QStringLiteral("template %1 label \"%2\"").arg(t.id).arg(caption);
      const bool marked = !QKeySequence::mnemonic(caption).isEmpty();
      // A marked label at the very end has no control after it, so it is held to the rules for
      // plain labels: no buddy, and a caption without the mark.
      if (marked && i + 1 < t.dialog.controls.size()) {
        ++linked;
        EXPECT_EQ(label->buddy(), widgets[static_cast<qsizetype>(i + 1)]) << where.toStdString();
        EXPECT_EQ(label->text(), caption) << where.toStdString();
      } else {
        EXPECT_EQ(label->buddy(), nullptr) << where.toStdString();
        EXPECT_EQ(label->text(), hlv::ToQ(nr::CaptionWithoutMnemonics(control.caption))) << where.toStdString();
      }
    }
  }
  // Without this floor the test could pass on plain labels alone if the marks were lost from the
  // templates.
  EXPECT_GT(linked, 40) << "the templates' labels with access keys";
}

}  // namespace

namespace {

// Every help context the windows name has its page.
TEST(HelpPages, EveryContextHasItsPage) {
  // The list is kept by hand, so a new help context has to be added here to be checked. 131106 is
  // the page that F1 opens in the About box.
  for (unsigned long context : {131073ul, 131074ul, 131075ul, 131076ul, 131077ul, 131078ul, 131106ul}) {
    const auto page = hlv::ResourceRoot() / "help" / (std::to_string(context) + ".html");
    EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
  }
}

}  // namespace
