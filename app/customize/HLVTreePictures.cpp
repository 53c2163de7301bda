/*
 * Translates check states, item image indexes and severities into picture resource ids. The id
 * lists are built by calling the same lookups, so they follow a change made there.
 */
#include "app/customize/HLVTreePictures.h"

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/HLVWarningRules.h"

namespace {

constexpr int kStateImages = 5;  // the state list: 0 and 1 empty box, 2 mixed, 3 all, 4 unused
constexpr int kKindImages = 10;
// Three variants of ten kinds plus the six view pictures; a larger value would let HLVItemPicture
// read past kViewPictures.
constexpr int kItemImages = 36;

// The views' pictures sit after the kinds' in the list, not in id order.
constexpr std::uint32_t kViewPictures[] = {6373, 6375, 6374, 6376, 6378, 6377};

}  // namespace

std::uint32_t HLVStatePicture(int checkState) {
  switch (checkState) {
    case kCheckNone:
    case kCheckUnselected:
      return 6050;
    case kCheckMixed:
      return 6051;
    case kCheckSelected:
      return 6052;
    default:
      return 0;
  }
}

std::uint32_t HLVItemPicture(int imageIndex) {
  if (imageIndex < 0 || imageIndex >= kItemImages) return 0;
  if (imageIndex < 3 * kKindImages) {
    const int kind = imageIndex % kKindImages, variant = imageIndex / kKindImages;  // 0 normal, 1 error, 2 warning
    // Each kind owns three consecutive ids. Image 17 is kind 7, variant 1: 6053 + 21 + 1 = 6075.
    return static_cast<std::uint32_t>(6053 + 3 * kind + variant);
  }
  // Image 30 is the first view picture; image 32 takes entry 2, which is 6374.
  return kViewPictures[imageIndex - 3 * kKindImages];
}

std::uint32_t HLVSeverityPicture(int severity) {
  switch (severity) {
    case kSeverityNone:
      return 6253;
    case kSeverityError:
      return 6254;
    case kSeverityWarning:
      return 6252;
    default:
      return 0;
  }
}

std::vector<std::uint32_t> HLVTreePictureIds() {
  std::vector<std::uint32_t> ids;
  for (int state = 0; state < kStateImages; ++state) {
    // States without a picture give 0 and are left out; the empty box's id is listed twice because
    // two states share it.
    if (std::uint32_t id = HLVStatePicture(state)) ids.push_back(id);
  }
  for (int image = 0; image < kItemImages; ++image) ids.push_back(HLVItemPicture(image));
  return ids;
}

std::vector<std::uint32_t> HLVSeverityPictureIds() {
  return {HLVSeverityPicture(kSeverityNone), HLVSeverityPicture(kSeverityError), HLVSeverityPicture(kSeverityWarning)};
}
