// The colours the wizard and every page share. They follow the apps' light/dark setting: the
// form recomputes them when the toolkit reports a theme change, so the next repaint of any page
// uses the new ones.
//
// Threading: main thread only.
#pragma once

#include "platform/ui/color.h"

struct TWizardPalette {
  platform::ui::Color Accent;            // footer, line under the header, progress fill and ticks
  platform::ui::Color ProgressTrack;     // background of the progress band
  platform::ui::Color ContentBackground; // form client area and page backgrounds
  platform::ui::Color HeaderText;        // page title and description in the header
  platform::ui::Color VersionText;       // the version label on the accent footer
};

// The palette for a theme.
TWizardPalette MakeWizardPalette(bool dark);
// The palette now in force (light until UpdateWizardPalette is called).
const TWizardPalette& WizardPalette();
void UpdateWizardPalette(bool dark);
