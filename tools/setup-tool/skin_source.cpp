#include "skin_source.h"

#include "ZUT/Base/strings.h"
#include "command.h"
#include "package_input.h"
#include "platform/ui/geometry.h"
#include "png_file.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace setup_tool {
namespace {

struct LineError {
  std::string what;
};

[[noreturn]] void Fail(std::string what) {
  throw LineError{std::move(what)};
}

// Blank-separated words; key="a b" keeps its blanks (the quotes go).
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any)
        words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (quoted)
    Fail("a quote is not closed");
  if (any)
    words.push_back(word);
  return words;
}

int32_t Number(const std::string& text) {
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    Fail("\"" + text + "\" is not a number");
  return value;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator))
    parts.push_back(part);
  if (!text.empty() && text.back() == separator)
    parts.emplace_back();
  return parts;
}

TZUTMargins Margins(const std::string& text) {
  std::vector<std::string> parts = Split(text, ',');
  if (parts.size() == 1) {
    int32_t all = Number(parts[0]);
    return {all, all, all, all};
  }
  if (parts.size() != 4)
    Fail("margins are L,T,R,B or one number: \"" + text + "\"");
  return {Number(parts[0]), Number(parts[1]), Number(parts[2]), Number(parts[3])};
}

TAlphaColor Color(const std::string& text) {
  if (text == "none")
    return claNull;
  if (text.size() == 7 || text.size() == 9) {
    if (text[0] == '#') {
      uint32_t value = 0;
      auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
      if (error == std::errc() && end == text.data() + text.size())
        return text.size() == 7 ? (0xFF000000u | value) : value;
    }
  }
  if (auto named = zut::skin::ColorFromIdent(zut::FromAscii(text));
      named && text.starts_with("cla"))
    return *named;
  Fail("\"" + text + "\" is not a colour (#RRGGBB, #AARRGGBB, a cla name or none)");
}

uint32_t State(const std::string& text) {
  uint32_t state = 0;
  for (const std::string& part : Split(text, '+')) {
    static const std::map<std::string, uint32_t> names = {{"normal", ssNormal},
                                                          {"hover", ssHover},
                                                          {"pressed", ssPressed},
                                                          {"disabled", ssDisabled},
                                                          {"focused", ssFocused},
                                                          {"checked", ssChecked},
                                                          {"indeterminate", ssIndeterminate}};
    if (auto it = names.find(part); it != names.end())
      state |= it->second;
    else if (part.size() >= 2 && part[0] == 'p')
      state |= static_cast<uint32_t>(Number(part.substr(1)) & 0xFF) << 16;
    else
      Fail("\"" + part + "\" is not a state");
  }
  return state;
}

std::vector<uint32_t> States(const std::string& text) {
  std::vector<uint32_t> states;
  for (const std::string& s : Split(text, ','))
    states.push_back(State(s));
  return states;
}

TZUTSkinFill Fill(const std::string& text, bool allowNone) {
  if (text == "stretch")
    return TZUTSkinFill::Stretch;
  if (text == "tile")
    return TZUTSkinFill::Tile;
  if (text == "none" && allowNone)
    return TZUTSkinFill::None;
  Fail("\"" + text + "\" is not a fill (stretch, tile" + (allowNone ? ", none)" : ")"));
}

std::pair<std::string, std::string> KeyValue(const std::string& word) {
  size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0)
    Fail("\"" + word + "\" is not key=value");
  return {word.substr(0, eq), word.substr(eq + 1)};
}

TZUTMargins ScaleMargins(const TZUTMargins& m, int ppi) {
  return {platform::ui::ScaleByPpi(m.Left, ppi), platform::ui::ScaleByPpi(m.Top, ppi),
          platform::ui::ScaleByPpi(m.Right, ppi), platform::ui::ScaleByPpi(m.Bottom, ppi)};
}

void ReadTexture(TZUTResourceTexture& texture, const std::vector<std::string>& values,
                 const fs::path& folder) {
  std::vector<std::pair<fs::path, int>> files;
  TZUTSkinImage options;
  TZUTMargins stretch, content, outer;
  int32_t spacing = 0;
  for (const std::string& word : values) {
    if (word.find('=') == std::string::npos) {
      size_t at = word.rfind('@');
      std::string file = at == std::string::npos ? word : word.substr(0, at);
      int ppi = at == std::string::npos ? 96 : Number(word.substr(at + 1));
      if (!file.ends_with(".png") || ppi < 24 || ppi > 960)
        Fail("\"" + word + "\" is not an image FILE.png[@PPI]");
      files.emplace_back(folder / file, ppi);
      continue;
    }
    auto [key, value] = KeyValue(word);
    if (key == "frames") {
      int32_t frames = Number(value);
      if (frames < 1)
        Fail("frames must be at least 1");
      options.FrameCount = static_cast<uint32_t>(frames);
    } else if (key == "layout") {
      if (value != "vertical" && value != "horizontal")
        Fail("layout is vertical or horizontal");
      options.FrameLayout =
          value == "vertical" ? TZUTSkinFrameLayout::Vertical : TZUTSkinFrameLayout::Horizontal;
    } else if (key == "states") {
      options.FrameStates = States(value);
    } else if (key == "alt") {
      options.FrameAltStates = States(value);
    } else if (key == "stretch") {
      stretch = Margins(value);
    } else if (key == "content") {
      content = Margins(value);
    } else if (key == "outer") {
      outer = Margins(value);
    } else if (key == "center") {
      options.CenterFill = Fill(value, true);
    } else if (key == "edges") {
      options.EdgeFill = Fill(value, false);
    } else if (key == "spacing") {
      spacing = Number(value);
    } else if (key == "mode") {
      if (value == "nineslice")
        options.DrawMode = TZUTSkinDrawMode::NineSlice;
      else if (value == "centered")
        options.DrawMode = TZUTSkinDrawMode::Centered;
      else if (value == "stretched")
        options.DrawMode = TZUTSkinDrawMode::Stretched;
      else
        Fail("mode is nineslice, centered or stretched");
    } else if (key == "opacity") {
      int32_t opacity = Number(value);
      if (opacity < 0 || opacity > 255)
        Fail("opacity is 0 to 255");
      options.Opacity = static_cast<uint8_t>(opacity);
    } else if (key == "mirror") {
      options.MirrorInRightToLeft = value == "yes";
    } else if (key == "scalable") {
      texture.Scalable = value != "no";
    } else {
      Fail("unknown texture option " + key);
    }
  }
  if (files.empty())
    Fail("a texture needs an image FILE.png or a reference @IDENTIFIER");
  for (const std::vector<uint32_t>* states : {&options.FrameStates, &options.FrameAltStates})
    if (!states->empty() && states->size() != options.FrameCount)
      Fail("states and alt need one state per frame");

  std::vector<TZUTSkinImage> images;
  for (const auto& [file, ppi] : files) {
    PngPixels png = ReadPng(file);
    TZUTSkinImage image = options;
    image.DesignPpi = static_cast<uint16_t>(ppi);
    image.StretchMargins = ScaleMargins(stretch, ppi);
    image.ContentMargins = ScaleMargins(content, ppi);
    image.OuterMargins = ScaleMargins(outer, ppi);
    image.FrameSpacing = platform::ui::ScaleByPpi(spacing, ppi);
    try {
      image.SetPixels(png.width, png.height, std::move(png.argb));
    } catch (const Exception& error) {
      Fail(file.string() + ": " + error.what());
    }
    const bool vertical = image.FrameLayout == TZUTSkinFrameLayout::Vertical;
    const int64_t length = vertical ? image.Height() : image.Width();
    if ((length - int64_t(image.FrameSpacing) * (image.FrameCount - 1)) %
            int64_t(image.FrameCount) !=
        0)
      Fail(file.string() + ": the image does not divide into " + std::to_string(image.FrameCount) +
           " equal frames");
    images.push_back(std::move(image));
  }
  texture.SetImages(std::move(images));
}

void ReadFont(TZUTResourceFont& font, const std::vector<std::string>& values) {
  for (const std::string& word : values) {
    auto [key, value] = KeyValue(word);
    if (key == "name") {
      font.SetName(zut::FromAscii(value));
    } else if (key == "height") {
      font.SetHeight(Number(value));
    } else if (key == "style") {
      uint8_t style = 0;
      for (const std::string& s : Split(value, '+')) {
        if (s == "bold")
          style |= fsBold;
        else if (s == "italic")
          style |= fsItalic;
        else if (s == "underline")
          style |= fsUnderline;
        else if (s == "strikeout")
          style |= fsStrikeOut;
        else if (s != "none")
          Fail("\"" + s + "\" is not a font style");
      }
      font.SetStyle(style);
    } else if (key == "color") {
      font.SetColor(Color(value));
    } else if (key == "colorid") {
      font.SetColorID(zut::FromAscii(value));
    } else {
      Fail("unknown font option " + key);
    }
  }
}

void ReadEntry(const std::vector<std::string>& words, TZUTCustomResourceCollection& collection,
               const fs::path& textures) {
  if (words.size() < 3)
    Fail("an entry is IDENTIFIER KIND VALUE");
  const std::string& id = words[0];
  const std::string& kind = words[1];
  static const std::map<std::string, std::u16string> classes = {
      {"color", u"TZUTResourceColor"},
      {"font", u"TZUTResourceFont"},
      {"texture", u"TZUTResourceTexture"},
      {"margins", u"TZUTResourceMargins"},
      {"integer", u"TZUTResourceInteger"}};
  auto cls = classes.find(kind);
  if (cls == classes.end())
    Fail("\"" + kind + "\" is not a kind (color, font, texture, margins, integer)");
  for (char c : id)
    if (static_cast<unsigned char>(c) >= 0x80)
      Fail("identifiers are ASCII");

  TZUTResourceCollectionItem& item = collection.Add();
  item.SetID(zut::FromAscii(id));
  item.SetResourceClassName(cls->second);
  TZUTResource& resource = *item.Resource();
  std::vector<std::string> values(words.begin() + 2, words.end());
  if (values[0].starts_with("@")) {
    if (values[0].size() == 1)
      Fail("a reference names an identifier after @");
    resource.SetID(zut::FromAscii(values[0].substr(1)));
    values.erase(values.begin());
    if (!values.empty() && kind != "font")
      Fail("only a font adds own values to a reference");
  }
  if (kind == "font") {
    ReadFont(static_cast<TZUTResourceFont&>(resource), values);
    return;
  }
  if (values.empty())
    return;
  if (kind == "texture") {
    ReadTexture(static_cast<TZUTResourceTexture&>(resource), values, textures);
  } else if (kind == "color") {
    auto& color = static_cast<TZUTResourceColor&>(resource);
    color.SetValue(Color(values[0]));
    for (size_t i = 1; i < values.size(); ++i) {
      auto [key, value] = KeyValue(values[i]);
      int32_t opacity = key == "opacity" ? Number(value) : -1;
      if (opacity < 0 || opacity > 255)
        Fail("a colour takes only opacity=0..255 after its value");
      color.SetOpacity(static_cast<uint8_t>(opacity));
    }
  } else {
    if (values.size() != 1)
      Fail("one value expected");
    if (kind == "margins")
      static_cast<TZUTResourceMargins&>(resource).SetValue(Margins(values[0]));
    else
      static_cast<TZUTResourceInteger&>(resource).SetValue(Number(values[0]));
  }
}

} // namespace

void ReadSkinSource(const fs::path& source, TZUTCustomResourceCollection& collection) {
  std::ifstream in(source);
  if (!in)
    throw ToolError(source.string() + ": cannot be read");
  const fs::path textures = source.parent_path() / "textures" / source.stem();
  std::string line;
  int number = 0;
  collection.BeginUpdate();
  try {
    while (std::getline(in, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      std::vector<std::string> words = Words(line);
      if (words.empty() || words[0].starts_with("#"))
        continue;
      ReadEntry(words, collection, textures);
    }
  } catch (const LineError& error) {
    collection.EndUpdate();
    throw ToolError(source.string() + ":" + std::to_string(number) + ": " + error.what);
  } catch (const Exception& error) {
    collection.EndUpdate();
    throw ToolError(source.string() + ":" + std::to_string(number) + ": " + error.what());
  }
  collection.EndUpdate();
}

} // namespace setup_tool
