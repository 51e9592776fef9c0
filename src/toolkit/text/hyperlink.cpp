// Hyperlink targets through platform/shell.h.
#include "toolkit/text/hyperlink.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/strings.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "toolkit/text/markup.h"

#include <string>

namespace zut {
namespace {

bool IsMailto(std::u16string_view target) {
  return target.size() >= 7 && SameTextAscii(target.substr(0, 7), u"mailto:");
}

} // namespace

bool ExecuteHyperlink(std::u16string_view target) {
  if (!HasUrlForm(target))
    return false;
  OpenLinkWithShell(target);
  return true;
}

TZUTLinkShellCall LinkShellCall(std::u16string_view target, bool underWine, bool isFolder) {
  if (underWine && (HasUrlForm(target) || IsMailto(target)))
    return {u"winebrowser", std::u16string(target)};
  // An address has its own scheme: "http://mailto:..." would open a web page that is none.
  if (target.find(u"//") == std::u16string_view::npos && !IsMailto(target) && !isFolder)
    return {u"http://" + std::u16string(target), {}};
  return {std::u16string(target), {}};
}

void OpenLinkWithShell(std::u16string_view target) {
  if (target.empty())
    return;
  const TZUTLinkShellCall call = LinkShellCall(target, platform::IsWine(), DirectoryExists(target));
  platform::ShellExecute(u"open", call.File, call.Parameters, u"", platform::SwShowNormal);
}

} // namespace zut
