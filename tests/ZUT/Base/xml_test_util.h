// Helpers shared by the XML tests: documents from byte strings and a compact tree listing.
#pragma once

#include "ZUT/Base/streams.h"
#include "ZUT/Base/xml_document.h"
#include "platform/text.h"

#include <memory>
#include <string>
#include <string_view>

namespace xml_test {

inline std::unique_ptr<TZUTXMLDocument> Load(std::string_view bytes) {
  TMemoryViewStream stream(bytes.data(), bytes.size());
  auto document = std::make_unique<TZUTXMLDocument>();
  document->LoadFromStream(stream);
  return document;
}

// name[attr=value,...]{value}(children) for each node, UTF-8.
inline std::string Shape(const TZUTXMLNode& node) {
  std::string out;
  for (int i = 0; i < node.Count(); ++i) {
    const TZUTXMLNode& child = *node.Items(i);
    if (i > 0)
      out += " ";
    out += platform::Utf16ToUtf8(child.NodeName);
    if (child.Attributes().Count() > 0) {
      out += "[";
      for (int a = 0; a < child.Attributes().Count(); ++a) {
        out += a ? "," : "";
        out += platform::Utf16ToUtf8(child.Attributes().Items(a)->Name) + "=" +
               platform::Utf16ToUtf8(child.Attributes().Items(a)->Value);
      }
      out += "]";
    }
    if (!child.NodeValue.empty())
      out += "{" + platform::Utf16ToUtf8(child.NodeValue) + "}";
    if (child.Count() > 0)
      out += "(" + Shape(child) + ")";
  }
  return out;
}

inline std::string Save(const TZUTXMLNode& root, TZUTXMLSaveSettings settings) {
  TZUTXMLDocument document;
  document.Add(u"")->Assign(root);
  TMemoryStream stream;
  document.SaveToStream(stream, settings);
  return std::string(stream.View());
}

inline std::string Save(TZUTXMLDocument& document, TZUTXMLSaveSettings settings) {
  TMemoryStream stream;
  document.SaveToStream(stream, settings);
  return std::string(stream.View());
}

} // namespace xml_test
