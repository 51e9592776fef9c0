#include "wizard/wizard_theme.h"

using platform::ui::MakeColor;

namespace {
TWizardPalette& Current() {
  static TWizardPalette palette = MakeWizardPalette(false);
  return palette;
}
} // namespace

TWizardPalette MakeWizardPalette(bool dark) {
  if (dark)
    return {MakeColor(0xAC, 0x67, 0x1C), MakeColor(0x2A, 0x2A, 0x2A), MakeColor(0x26, 0x26, 0x26),
            MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0xF0, 0xF0, 0xF0)};
  return {MakeColor(0xDE, 0x8C, 0x33), MakeColor(0xFF, 0xFF, 0xFF), MakeColor(0xFF, 0xFF, 0xFF),
          MakeColor(0x00, 0x00, 0x00), MakeColor(0xF0, 0xF0, 0xF0)};
}

const TWizardPalette& WizardPalette() {
  return Current();
}

void UpdateWizardPalette(bool dark) {
  Current() = MakeWizardPalette(dark);
}
