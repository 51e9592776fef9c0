#include "wizard/setup_image.h"

#include "toolkit/controls/image.h"

platform::ui::Image LoadSetupImage(const TSetupResources& resources, std::u16string_view name) {
  auto stream = resources.GetStream(name);
  const std::string_view bytes = stream->View();
  zut::ui::TZUTImage image;
  image.LoadFromPng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  return image.Picture();
}
