#include "ZUT/Base/xml_document.h"
#include "fuzz_support.h"

namespace fuzz {

bool SameTree(const TZUTXMLNode& a, const TZUTXMLNode& b) {
  if (a.NodeName != b.NodeName || a.NodeValue != b.NodeValue || a.Count() != b.Count() ||
      a.Attributes().Count() != b.Attributes().Count())
    return false;
  for (int i = 0; i < a.Attributes().Count(); ++i) {
    const TZUTXMLAttribute& x = *a.Attributes().Items(i);
    const TZUTXMLAttribute& y = *b.Attributes().Items(i);
    if (x.Name != y.Name || x.Value != y.Value)
      return false;
  }
  for (int i = 0; i < a.Count(); ++i)
    if (!SameTree(*a.Items(i), *b.Items(i)))
      return false;
  return true;
}

} // namespace fuzz
