#include "call_recorder.h"

#include "ZUT/Base/command_line.h"
#include "ZUT/Base/strings.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr std::u16string_view CallsKey = u"Software\\KOVA";

int Fail(const char* program, const char* what, uint32_t error) {
  std::fprintf(stderr, "%s: %s: %s\n", program, what, Utf16ToUtf8(SysErrorMessage(error)).c_str());
  return 1;
}

// The command line after the program's path. The setup starts these programs by their full
// path unquoted, which may contain blanks ("C:\Program Files\..."), so the path the system
// found is taken off as a whole; a quoted or otherwise written path goes by the usual first
// token.
std::u16string SwitchText() {
  std::u16string line = GetCommandLine();
  std::u16string self = GetModuleFileName();
  if (!line.starts_with(u'"') && zut::StartsText(self, line))
    return zut::Trim(std::u16string_view(line).substr(self.size()));
  return GetCommandLineRest(line);
}

} // namespace

int RecordCall(const char* program, std::u16string_view valueName) {
  std::u16string switches = SwitchText();
  RegKeyHolder key;
  uint32_t error = RegCreateKeyEx(HKeyCurrentUser, CallsKey, KeyAllAccess, key.Ref());
  if (error != ErrorSuccess)
    return Fail(program, "cannot open HKCU\\Software\\KOVA", error);
  std::vector<std::u16string> calls;
  RegValue stored;
  if (RegReadValue(key.Get(), valueName, stored) == ErrorSuccess && stored.type == RegMultiSz)
    calls = RegDataToMultiString(stored.data);
  // An empty string would end the multi-string; a call without switches is kept visible.
  calls.push_back(switches.empty() ? u"(none)" : switches);
  std::vector<uint8_t> data = MultiStringToRegData(calls);
  error = RegSetValueEx(key.Get(), valueName, RegMultiSz, data.data(),
                        static_cast<uint32_t>(data.size()));
  if (error != ErrorSuccess)
    return Fail(program, "cannot record the call", error);
  return 0;
}
