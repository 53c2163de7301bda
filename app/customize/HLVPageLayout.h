#pragma once
// Where the customization page puts its windows, in pixels of the page's client area: the object
// tree on the left, the option pane of the selected node beside it and the warnings line along
// the bottom. The pane reaches further right when the page's font is larger, since the panes grow
// with the font; every window stays whole inside the page.

struct HLVPageRect {
  int left = 0, top = 0, right = 0, bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const HLVPageRect&) const = default;
};

struct HLVPageLayout {
  HLVPageRect warning;
  HLVPageRect pane;
  HLVPageRect tree;
};

// The right edge of the pane for a font height in logical units (negative: the character height
// in pixels, as fonts are requested): 690, 780 from -12 to -13, 1100 from -14 down.
int HLVPaneRight(int fontHeight);

// The height of the warnings line: room for the longest message in two lines of text of that
// height (line spacing in pixels), and never less than the line has always had.
int HLVWarningHeight(int textLineHeight);

// The page's windows for its client size and font.
HLVPageLayout HLVCustomizationLayout(int clientWidth, int clientHeight, int fontHeight, int textLineHeight);
