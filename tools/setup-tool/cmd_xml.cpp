// setup-tool xml: list an XML document's tree, convert between text and binary XML.
#include "ZUT/Base/streams.h"
#include "ZUT/Base/xml_document.h"
#include "command.h"
#include "platform/text.h"

#include <cstdio>
#include <filesystem>

namespace setup_tool {
namespace {

const char* const usage = "usage: setup-tool xml dump FILE\n"
                          "       setup-tool xml convert IN OUT --to text|binary [--indent] "
                          "[--attr-newlines] [--force]\n"
                          "\n"
                          "dump     lists the tree: one line per element (name, then its "
                          "attributes as\n"
                          "         name=\"value\"), its text on a line of its own, quoted; the "
                          "same listing\n"
                          "         for text XML in any encoding and for binary XML\n"
                          "convert  writes IN as text XML (UTF-8) or binary XML; --indent and\n"
                          "         --attr-newlines lay out text XML. A document the form cannot\n"
                          "         hold (characters XML does not allow, names the ANSI code page\n"
                          "         lacks) is not written, unless --force\n";

// The platform's files take Windows paths or absolute Linux paths.
std::u16string FilePath(const std::string& argument) {
  bool windowsPath = argument.size() >= 2 && argument[1] == ':';
  if (windowsPath || argument.starts_with("/") || argument.starts_with("\\"))
    return platform::Utf8ToUtf16(argument);
  return platform::Utf8ToUtf16(std::filesystem::absolute(argument).string());
}

void LoadDocument(const std::string& file, TZUTXMLDocument& document) {
  try {
    TFileStream stream(FilePath(file), fmOpenRead | fmShareDenyWrite);
    document.LoadFromStreamStrict(stream);
  } catch (const Exception& e) {
    throw ToolError(file + ": " + e.what());
  }
}

void Dump(const TZUTXMLNode& node, size_t depth) {
  std::u16string indent(depth * 2, u' ');
  std::u16string line = indent + node.NodeName;
  for (int i = 0; i < node.Attributes().Count(); ++i) {
    const TZUTXMLAttribute* attribute = node.Attributes().Items(i);
    line += u" " + attribute->Name + u"=" + tool_common::QuoteText(attribute->Value);
  }
  PrintLine(line);
  if (!node.NodeValue.empty())
    PrintLine(indent + u"  " + tool_common::QuoteText(node.NodeValue));
  for (int i = 0; i < node.Count(); ++i)
    Dump(*node.Items(i), depth + 1);
}

int RunDump(const Args& args) {
  if (args.size() != 1)
    throw UsageError("dump takes one FILE");
  TZUTXMLDocument document;
  try {
    LoadDocument(args[0], document);
  } catch (const ToolError&) {
    // Show what could be read, then report the damage.
    for (int i = 0; i < document.Count(); ++i)
      Dump(*document.Items(i), 0);
    std::fflush(stdout);
    throw;
  }
  for (int i = 0; i < document.Count(); ++i)
    Dump(*document.Items(i), 0);
  return 0;
}

int RunConvert(const Args& args) {
  std::vector<std::string> files;
  TZUTXMLSaveSettings settings;
  std::string to;
  bool force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--to") {
      if (++i == args.size())
        throw UsageError("--to needs text or binary");
      to = args[i];
    } else if (args[i] == "--indent") {
      settings.Indent = true;
    } else if (args[i] == "--attr-newlines") {
      settings.NewLineOnAttributes = true;
    } else if (args[i] == "--force") {
      force = true;
    } else if (args[i].starts_with("--")) {
      throw UsageError("unknown option '" + args[i] + "'");
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2)
    throw UsageError("convert takes IN and OUT");
  if (to == "text")
    settings.Format = xfText;
  else if (to == "binary")
    settings.Format = xfBinary;
  else
    throw UsageError("--to must be text or binary");

  TZUTXMLDocument document;
  LoadDocument(files[0], document);
  // Built in memory first, so that a failure leaves OUT as it was (and IN may be OUT).
  TMemoryStream output;
  try {
    document.SaveToStream(output, settings);
  } catch (const Exception& e) {
    throw ToolError(files[0] + ": " + e.what());
  }
  const TZUTXMLSaveLosses& losses = document.SaveLosses();
  RefuseLossyWrite(files[1], "would not load back as " + files[0], losses.Examples, losses.Count,
                   force);
  try {
    output.SaveToFile(FilePath(files[1]));
  } catch (const Exception& e) {
    throw ToolError(files[1] + ": " + e.what());
  }
  return 0;
}

} // namespace

int CmdXml(const Args& args) {
  if (args.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  if (IsHelp(args)) {
    std::fputs(usage, stdout);
    return 0;
  }
  Args rest(args.begin() + 1, args.end());
  if (args[0] == "dump")
    return RunDump(rest);
  if (args[0] == "convert")
    return RunConvert(rest);
  throw UsageError("unknown xml command '" + args[0] + "'");
}

} // namespace setup_tool
