// setup-tool skin: builds the binary skin collections from their readable source, and dumps a
// collection (a file, or the default skins embedded in a setup executable) one line per
// identifier.
#include "ZUT/Base/strings.h"
#include "command.h"
#include "package_input.h"
#include "pe_resources.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "skin_source.h"

#include <cstdio>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace setup_tool {
namespace {

const char* const skinUsage =
    "usage: setup-tool skin build SRC -o FILE\n"
    "       setup-tool skin dump FILE|EXE [--dark] [--windows 11]\n"
    "build reads a skin source (light.skin, dark.skin: the format is described at the top of\n"
    "those files; textures from textures/<name>/ beside it) and writes the binary collection\n"
    "that the setup program carries as ZUTDEFAULTSKIN or ZUTDEFAULTSKIN_DARK.\n"
    "dump prints one line per identifier: the identifier, the kind (color, font, texture,\n"
    "margins, integer) and the value its references resolve to, separated by tabs; colours as\n"
    "#RRGGBB, #AARRGGBB when not opaque, none for no colour; margins as L,T,R,B; fonts as\n"
    "name,height,styles; textures as WxH@PPI per image joined by ';'. From an executable (a\n"
    "Windows PE or Linux setup) it dumps the embedded light skin, or the dark one with --dark;\n"
    "--windows 11 applies the Windows 11 variants of the entries that have one.\n";

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string ColorText(TAlphaColor color) {
  if (color == claNull)
    return "none";
  if (color == claDefault)
    return "default";
  return platform::ui::AlphaOf(color) == 0xFF ? "#" + Hex(color & 0xFFFFFF, 6)
                                              : "#" + Hex(color, 8);
}

std::string FontText(const TZUTResourceFont& font) {
  std::string styles;
  const char* names[] = {"bold", "italic", "underline", "strikeout"};
  for (int i = 0; i < 4; ++i)
    if (font.Style() & (1 << i))
      styles += (styles.empty() ? "" : "+") + std::string(names[i]);
  return Utf8(font.Name()) + "," + std::to_string(font.Height()) + "," +
         (styles.empty() ? "none" : styles);
}

std::string ValueText(const TZUTResource& resource) {
  switch (resource.Kind()) {
  case TZUTResourceKind::Color:
    return ColorText(static_cast<const TZUTResourceColor&>(resource).Value());
  case TZUTResourceKind::Font:
    return FontText(static_cast<const TZUTResourceFont&>(resource));
  case TZUTResourceKind::Integer:
    return std::to_string(static_cast<const TZUTResourceInteger&>(resource).Value());
  case TZUTResourceKind::Margins: {
    TZUTMargins m = static_cast<const TZUTResourceMargins&>(resource).Value();
    return std::to_string(m.Left) + "," + std::to_string(m.Top) + "," + std::to_string(m.Right) +
           "," + std::to_string(m.Bottom);
  }
  case TZUTResourceKind::Texture: {
    std::string text;
    for (const TZUTSkinImage& image : static_cast<const TZUTResourceTexture&>(resource).Images())
      text += (text.empty() ? "" : ";") + std::to_string(image.Width()) + "x" +
              std::to_string(image.Height()) + "@" + std::to_string(image.DesignPpi);
    return text.empty() ? "none" : text;
  }
  }
  return {};
}

const char* KindName(TZUTResourceKind kind) {
  switch (kind) {
  case TZUTResourceKind::Color:
    return "color";
  case TZUTResourceKind::Font:
    return "font";
  case TZUTResourceKind::Texture:
    return "texture";
  case TZUTResourceKind::Margins:
    return "margins";
  case TZUTResourceKind::Integer:
    return "integer";
  }
  return "";
}

int Build(const Args& args) {
  std::string source, out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o")
      out = OptionValue(args, i);
    else if (args[i].size() > 1 && args[i][0] == '-')
      throw UsageError("unknown option " + args[i]);
    else if (source.empty())
      source = args[i];
    else
      throw UsageError("takes exactly one SRC");
  }
  if (source.empty() || out.empty())
    throw UsageError("SRC and -o FILE are required");
  TZUTCustomResourceCollection collection;
  ReadSkinSource(source, collection);
  WriteFileAtomically(out, collection.SaveToStream());
  return 0;
}

// The skin resource of an executable, copied out of it.
std::string EmbeddedSkin(const std::string& exe, const std::u16string& name) {
  if (ReadStubKind(exe) == StubKind::WindowsPe) {
    try {
      pe::PeImage image(ReadWholeFile(exe));
      for (const pe::PeResource& resource : image.Resources())
        if (resource.type.text.empty() && resource.type.id == platform::RtRcData &&
            platform::SameTextIgnoringCase(resource.name.text, name))
          return std::string(resource.data);
    } catch (const pe::PeError& error) {
      throw ToolError(exe + ": " + error.what());
    }
    throw ToolError(exe + ": no resource " + Utf8(name));
  }
  std::unique_ptr<platform::ResourceImage> image = platform::ResourceImage::Open(HostPath(exe));
  const void* data = nullptr;
  uint64_t size = 0;
  if (!image || !image->Find(name, platform::RtRcData, data, size))
    throw ToolError(exe + ": " + Utf8(platform::SysErrorMessage(platform::GetLastError())) + " (" +
                    Utf8(name) + ")");
  return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

int Dump(const Args& args) {
  std::string file;
  bool dark = false, windows11 = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--dark") {
      dark = true;
    } else if (args[i] == "--windows") {
      const std::string& version = OptionValue(args, i);
      if (version != "10" && version != "11")
        throw UsageError("--windows takes 10 or 11");
      windows11 = version == "11";
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      throw UsageError("unknown option " + args[i]);
    } else if (file.empty()) {
      file = args[i];
    } else {
      throw UsageError("takes exactly one FILE or EXE");
    }
  }
  if (file.empty())
    throw UsageError("missing FILE or EXE");
  std::string bytes = ReadWholeFile(file);
  if (!bytes.starts_with("TPF0")) {
    bytes = EmbeddedSkin(file, dark ? u"ZUTDEFAULTSKIN_DARK" : u"ZUTDEFAULTSKIN");
  } else if (dark) {
    throw UsageError("--dark chooses the skin of an executable; " + file +
                     " is one collection already");
  }
  TZUTCustomResourceCollection collection;
  try {
    collection.LoadFromStream(bytes);
    if (windows11)
      ApplyWindows11Variants(collection);
  } catch (const Exception& error) {
    throw ToolError(file + ": " + error.what());
  }
  std::set<std::u16string> printed;
  for (int i = 0; i < collection.Count(); ++i) {
    const std::u16string& id = collection.Items(i).ID();
    if (!printed.insert(id).second)
      continue;
    // An identifier given twice shows the entry that won it.
    TZUTResourceCollectionItem* item = collection.FindItem(id);
    if (!item || !item->Resource())
      continue;
    PrintLine(id + u"\t" + zut::FromAscii(KindName(item->Resource()->Kind())) + u"\t" +
              Utf16(ValueText(*item->Resource()), "the value"));
  }
  return 0;
}

} // namespace

int CmdSkin(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(skinUsage, stdout);
    return 0;
  }
  if (args.empty())
    throw UsageError("missing build or dump");
  Args rest(args.begin() + 1, args.end());
  if (args[0] == "build")
    return Build(rest);
  if (args[0] == "dump")
    return Dump(rest);
  throw UsageError("unknown skin command " + args[0] + " (build, dump)");
}

} // namespace setup_tool
