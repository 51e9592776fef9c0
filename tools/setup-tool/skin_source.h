// The readable source of a skin (light.skin, dark.skin; the format is described at the top of
// those files), turned into a resource collection with its textures read from PNG files.
#pragma once

#include "toolkit/skin/resource_collection.h"

#include <filesystem>

namespace setup_tool {

// Adds the entries of the source file to `collection`. Textures are read from the folder
// "textures/<stem of the source file>" beside it. ToolError "FILE:LINE: what" for a faulty
// line.
void ReadSkinSource(const std::filesystem::path& source, TZUTCustomResourceCollection& collection);

} // namespace setup_tool
