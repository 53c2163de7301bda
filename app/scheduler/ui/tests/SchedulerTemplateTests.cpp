// The scheduler's dialog templates hold every control its windows reach by id, with the class
// the code expects. (That no control leaves its dialog or lies over another is checked for
// every template of the program by the wizard's template tests.)

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/ui/HLVResources.h"
#include "platform/resources/DialogTemplate.h"

namespace {

using nr::ControlClass;

struct Use {
  int id;
  ControlClass kind;
};

// Placeholders the windows replace with their own controls (tab, time, date and number
// fields) are statics in the templates.
const std::map<std::uint32_t, std::vector<Use>>& ControlsTheSchedulerTouches() {
  using C = ControlClass;
  static const std::map<std::uint32_t, std::vector<Use>> uses{
      {700, {{702, C::ListView}, {703, C::Button}, {704, C::Button}, {705, C::Button}, {706, C::Button},
             {707, C::Button}, {708, C::Button}}},
      {710, {{711, C::Combo}, {712, C::Combo}}},
      {610, {{611, C::Static}, {612, C::Button}, {613, C::Button}}},
      {830, {{831, C::Edit}, {832, C::Edit}, {833, C::Combo}, {834, C::Combo}}},
      {840, {{841, C::Edit}, {842, C::Edit}, {843, C::Edit}, {844, C::Edit}, {2825, C::Check}}},
      {600, {{601, C::List}, {602, C::Static}, {603, C::Combo}, {604, C::Button}, {605, C::Button},
             {606, C::Button}}},
      {650, {{651, C::Static}, {654, C::Check}, {655, C::Check}, {657, C::Check}, {659, C::Static},
             {660, C::Static}}},
      {720, {{722, C::Static}}},
      {750, {{765, C::Check}, {766, C::Check}, {768, C::Static}, {751, C::Combo}, {752, C::Combo},
             {753, C::Check}, {754, C::Check}, {755, C::Check}, {756, C::Check}, {757, C::Check},
             {758, C::Check}, {759, C::Check}, {760, C::Check}, {761, C::Check}, {762, C::Check},
             {763, C::Check}, {764, C::Check}}},
      {800, {{808, C::Static}, {801, C::Check}, {802, C::Check}, {803, C::Check}, {804, C::Check},
             {658, C::Check}, {805, C::Check}, {806, C::Check}}},
      {820, {{821, C::Static}}},
  };
  return uses;
}

TEST(SchedulerTemplates, EveryWindowFindsItsControls) {
  for (const auto& [id, uses] : ControlsTheSchedulerTouches()) {
    const auto found = hlv::FindTemplate(id);
    ASSERT_TRUE(found) << "template " << id;
    for (const auto& use : uses) {
      const auto* control = found->Find(use.id);
      ASSERT_NE(control, nullptr) << "template " << id << " lacks control " << use.id;
      EXPECT_EQ(nr::ControlClassName(control->kind), nr::ControlClassName(use.kind))
          << "template " << id << " control " << use.id;
    }
  }
}

}  // namespace
