#include "toolkit/controls/image.h"

#include "ZUT/Base/exceptions.h"
#include "platform/errors.h"

#include <algorithm>

namespace zut::ui {

TZUTImage::TZUTImage() {
  SetTabStop(false);
}

void TZUTImage::LoadFromPng(std::span<const uint8_t> png) {
  platform::ui::Image decoded;
  if (!platform::ui::DecodePng(png, decoded))
    throw EInvalidOperation(u"The picture is not a PNG image that can be read");
  SetPicture(std::move(decoded));
}

void TZUTImage::SetPicture(platform::ui::Image picture) {
  picture_ = std::move(picture);
  Invalidate();
}

void TZUTImage::SetFit(TFit fit) {
  fit_ = fit;
  Invalidate();
}

Rect TZUTImage::PlaceImage(Size picture, const Rect& rect, TFit fit) {
  if (picture.width <= 0 || picture.height <= 0)
    return {};
  switch (fit) {
  case TFit::None:
    return Rect::FromSize(rect.left, rect.top, picture.width, picture.height);
  case TFit::Center:
    return Rect::FromSize(rect.left + (rect.Width() - picture.width) / 2,
                          rect.top + (rect.Height() - picture.height) / 2, picture.width,
                          picture.height);
  case TFit::Stretch:
    return rect;
  case TFit::Proportional: {
    // The largest size with the picture's aspect that fits, centred.
    int64_t w = rect.Width(), h = rect.Height();
    if (w * picture.height > h * picture.width)
      w = h * picture.width / picture.height;
    else
      h = w * picture.height / picture.width;
    return Rect::FromSize(rect.left + int(rect.Width() - w) / 2,
                          rect.top + int(rect.Height() - h) / 2, int(w), int(h));
  }
  }
  return rect;
}

void TZUTImage::OnPaint(Canvas& canvas) {
  if (picture_.IsEmpty())
    return;
  // Pictures are designed at 96 PPI: at their own size they grow with the form's PPI.
  Size size{Scale(picture_.Width()), Scale(picture_.Height())};
  Rect dest = PlaceImage(size, {0, 0, ClientSize().width, ClientSize().height}, fit_);
  canvas.DrawImage(picture_, {0, 0, picture_.Width(), picture_.Height()}, dest);
}

void TZUTImage::Describe(platform::ui::AccessibleNode& node) const {
  TZUTControl::Describe(node);
  node.role = platform::ui::AccessibleRole::Image;
}

} // namespace zut::ui
