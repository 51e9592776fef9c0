#include "png_file.h"

#include "command.h"

#include <png.h>

namespace setup_tool {

PngPixels ReadPng(const std::filesystem::path& path) {
  std::string bytes = ReadWholeFile(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw ToolError(path.string() + ": not a PNG file (" + image.message + ")");
  // BGRA bytes are the little-endian ARGB words the skin images hold.
  image.format = PNG_FORMAT_BGRA;
  PngPixels pixels;
  pixels.width = static_cast<int32_t>(image.width);
  pixels.height = static_cast<int32_t>(image.height);
  pixels.argb.resize(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.argb.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    throw ToolError(path.string() + ": " + message);
  }
  return pixels;
}

} // namespace setup_tool
