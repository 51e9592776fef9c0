#include "platform/ui/font.h"

namespace platform::ui {

TextMeasurer& SystemTextMeasurer() {
  static TextMeasurer measurer;
  return measurer;
}

int FontHeightFromPoints(int points, int ppi) {
  return -MulDiv(points, ppi, 72);
}

} // namespace platform::ui
