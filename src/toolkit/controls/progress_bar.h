// The progress bar: the skin's bar texture, its track frame across the whole control and its
// fill frame over the part done.
#pragma once

#include "toolkit/controls/control.h"
#include "toolkit/skin/style.h"

#include <memory>

namespace zut::ui {

class TZUTStyleProgressBar : public TZUTStyle {
public:
  TZUTStyleProgressBar();
};

class TZUTProgressBar : public TZUTControl {
public:
  TZUTProgressBar();
  ~TZUTProgressBar() override;
  std::u16string_view ClassName() const override { return u"TZUTProgressBar"; }

  // Position is kept within 0..Max.
  void SetPosition(int position);
  int Position() const { return position_; }
  void SetMax(int max);
  int Max() const { return max_; }

  void OnPaint(Canvas& canvas) override;
  void OnScaleChanged() override;
  void Describe(platform::ui::AccessibleNode& node) const override;

private:
  std::unique_ptr<TZUTStyleProgressBar> style_;
  int position_ = 0;
  int max_ = 100;
};

} // namespace zut::ui
