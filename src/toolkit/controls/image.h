// A picture on a form: drawn at its size, centred, stretched or scaled to fit with its aspect
// kept. The wizard's pictures come from the setup package as PNG.
#pragma once

#include "platform/ui/image.h"
#include "toolkit/controls/control.h"

#include <memory>
#include <span>

namespace zut::ui {

class TZUTImage : public TZUTControl {
public:
  enum class TFit { None, Center, Stretch, Proportional };

  TZUTImage();
  std::u16string_view ClassName() const override { return u"TZUTImage"; }

  // Raises EInvalidOperation for data that is not a picture the platform can decode.
  void LoadFromPng(std::span<const uint8_t> png);
  void SetPicture(platform::ui::Image picture);
  const platform::ui::Image& Picture() const { return picture_; }
  void SetFit(TFit fit);

  // Where the picture goes inside rect for the fit.
  static Rect PlaceImage(Size picture, const Rect& rect, TFit fit);

  void OnPaint(Canvas& canvas) override;
  void Describe(platform::ui::AccessibleNode& node) const override;

private:
  platform::ui::Image picture_;
  TFit fit_ = TFit::None;
};

} // namespace zut::ui
