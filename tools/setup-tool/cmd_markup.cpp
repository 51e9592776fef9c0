// setup-tool markup: shows the blocks a formatted label's text imports into, or the picture a
// formatted label draws of it.
#include "command.h"
#include "platform/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "toolkit/text/markup_description.h"
#include "toolkit/text/text_layout.h"

#include <cstdio>

namespace setup_tool {
namespace {

const char* const usage =
    "usage: setup-tool markup [OPTIONS] [--] TEXT\n"
    "       setup-tool markup [OPTIONS] --render --width N [--ppi P] -o FILE.png [--] TEXT\n"
    "\n"
    "Imports TEXT as a formatted label does and prints its blocks, one per line:\n"
    "  text \"...\"  space  break  bold|italic|underline|strike +|-\n"
    "  color|backcolor + #RRGGBB (none: not a colour)  color|backcolor -\n"
    "  size + N (points)  size + xF (factor)  size -  big|small +|-\n"
    "  link + TARGET  link -\n"
    "\n"
    "Without options the detectors are those of a formatted label: e-mail addresses and\n"
    "URLs, tags and backslash-n on, time codes off. Each option turns one on or off:\n"
    "  --emails, --no-emails              e-mail addresses become \"mailto:\" links\n"
    "  --time-codes, --no-time-codes      [H:]M:SS[.f] becomes a \"time:\" link (milliseconds)\n"
    "  --urls, --no-urls                  \"scheme://...\" and \"www.\" words become links\n"
    "  --backslash-n, --no-backslash-n    the two characters \\n break the line\n"
    "  --tags, --no-tags                  [b], [color=...], [url=...] and the other tags\n"
    "  --                                 end of options: a TEXT that begins with '-' follows\n"
    "\n"
    "\n"
    "--render draws TEXT as a formatted label of N pixels' width does (word-wrapped, the\n"
    "default font of 9 pt at P pixels per inch, 96 by default; black text and the light\n"
    "skin's link colour on white) and writes the picture as a PNG file.\n"
    "\n"
    "TEXT is UTF-8; so is the output.\n";

// The look of a formatted label in the light skin: its default font and colours.
constexpr platform::ui::Color RenderText = platform::ui::MakeColor(0, 0, 0);
constexpr platform::ui::Color RenderLink = platform::ui::MakeColor(0xD9, 0x63, 0x00);
constexpr platform::ui::Color RenderBackground = platform::ui::MakeColor(0xFF, 0xFF, 0xFF);
constexpr int RenderFontHeight = -12; // 9 pt at 96 PPI

int PositiveNumber(const std::string& option, const std::string& value, int max) {
  size_t used = 0;
  int n = 0;
  try {
    n = std::stoi(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != value.size() || n <= 0 || n > max)
    throw UsageError(option + " needs a number from 1 to " + std::to_string(max));
  return n;
}

void Render(const std::vector<TZUTMarkupBlock>& blocks, int width, int ppi,
            const std::string& out) {
  TZUTTextLayout layout;
  layout.SetBlocks(blocks);
  TZUTTextLayoutStyle style;
  style.Font.height = platform::ui::ScaleByPpi(RenderFontHeight, ppi);
  style.TextColor = RenderText;
  style.LinkColor = RenderLink;
  style.Ppi = ppi;
  style.WordWrap = true;
  layout.Layout(style, width, platform::ui::SystemTextMeasurer());
  platform::ui::Image image(width, std::max(1, layout.Extent().height));
  {
    std::unique_ptr<platform::ui::Canvas> canvas = platform::ui::CreateImageCanvas(image, ppi);
    canvas->FillRect({0, 0, image.Width(), image.Height()}, RenderBackground);
    layout.Paint(*canvas, {0, 0});
  }
  std::vector<uint8_t> png;
  if (!platform::ui::EncodePng(image, png))
    throw ToolError(out + ": the picture cannot be encoded as PNG");
  WriteFileAtomically(out, std::string(png.begin(), png.end()));
}

struct Switch {
  const char* name;
  bool TZUTMarkupImportOptions::*option;
};

constexpr Switch switches[] = {
    {"emails", &TZUTMarkupImportOptions::DetectEmails},
    {"time-codes", &TZUTMarkupImportOptions::DetectTimeCodes},
    {"urls", &TZUTMarkupImportOptions::DetectURLs},
    {"backslash-n", &TZUTMarkupImportOptions::BackslashNewLine},
    {"tags", &TZUTMarkupImportOptions::ParseTags},
};

// "--NAME" or "--no-NAME" of a switch: sets it and returns true.
bool ApplySwitch(const std::string& argument, TZUTMarkupImportOptions& options) {
  for (const Switch& s : switches) {
    const std::string name = s.name;
    if (argument == "--" + name || argument == "--no-" + name) {
      options.*s.option = argument == "--" + name;
      return true;
    }
  }
  return false;
}

} // namespace

int CmdMarkup(const Args& args) {
  // A formatted label's own detectors.
  TZUTMarkupImportOptions options;
  options.DetectEmails = true;
  bool render = false;
  int width = 0, ppi = platform::ui::DefaultPpi;
  std::string out;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (a == "--") {
      ++i;
      break;
    }
    if (ApplySwitch(a, options))
      continue;
    if (a == "--render") {
      render = true;
      continue;
    }
    if (a == "--width") {
      width = PositiveNumber(a, OptionValue(args, i), 16384);
      continue;
    }
    if (a == "--ppi") {
      ppi = PositiveNumber(a, OptionValue(args, i), 480);
      continue;
    }
    if (a == "-o") {
      out = OptionValue(args, i);
      continue;
    }
    if (a.size() > 1 && a.starts_with("-"))
      throw UsageError("unknown option '" + a + "'");
    break;
  }
  if (args.size() - i != 1)
    throw UsageError("expected one TEXT (quote the markup as one argument)");
  std::u16string text;
  if (!platform::TryUtf8ToUtf16(args[i], text))
    throw ToolError("TEXT: not valid UTF-8");
  std::vector<TZUTMarkupBlock> blocks = zut::ImportMarkup(text, options);
  if (render) {
    if (width == 0 || out.empty())
      throw UsageError("--render needs --width N and -o FILE.png");
    Render(blocks, width, ppi, out);
    return 0;
  }
  if (width != 0 || !out.empty())
    throw UsageError("--width, --ppi and -o go with --render");
  for (const TZUTMarkupBlock& block : blocks)
    PrintLine(zut::DescribeMarkupBlock(block));
  return 0;
}

} // namespace setup_tool
