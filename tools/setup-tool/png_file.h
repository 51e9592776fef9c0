// PNG files read with libpng: the pixels of the skin textures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace setup_tool {

struct PngPixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> argb; // straight alpha, rows top-down
};

// Any PNG colour type and depth, converted to 8-bit ARGB. ToolError naming the file when it
// cannot be read or is not a PNG.
PngPixels ReadPng(const std::filesystem::path& path);

} // namespace setup_tool
