#include "ZUT/Base/shell_actions.h"

#include "ZUT/Base/file_system.h"
#include "platform/shell.h"

#include <chrono>
#include <thread>

namespace zut {
bool ShellOpen(std::u16string_view file, std::u16string_view parameters) {
  return platform::ShellExecute(u"open", file, parameters, u"", platform::SwShowNormal) > 32;
}

bool CreateLink(std::u16string_view link, std::u16string_view target) {
  // A link to nothing would only confuse the user: no link then.
  if (!FileExists(target))
    return false;
  return platform::SaveShellLink(link, target);
}

std::u16string GetLinkTarget(std::u16string_view link) {
  std::u16string target;
  // The extended form, so that a link path of any length is read.
  std::u16string path =
      link.substr(0, 4) == u"\\\\?\\" ? std::u16string(link) : u"\\\\?\\" + std::u16string(link);
  if (!platform::LoadShellLinkTarget(path, target))
    target.clear();
  return target;
}

void NotifyAssocChanged() {
  platform::SHChangeNotify(platform::ShcneAssocChanged, platform::ShcnfFlush);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
}

} // namespace zut
