// The other side of the `setup-host ui` tests: opens the test form in the machine that
// SETUP_HOST_ROOT names and runs its message loop until the window is destroyed. Prints
// "ready HANDLE" once the window is shown, then a line per event of the form.
//   ui-test-window [CLASS] [--refuse-close] [--close-disabled] [--modal-ok]
// The licence viewer shows a document with one link, read by a stand-in RTF reader that makes
// the whole text a link to the address after "|".
#include "platform/errors.h"
#include "platform/host/ui/rich_document.h"
#include "platform/messaging.h"
#include "test_form.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  std::u16string className = u"TTestForm";
  bool refuseClose = false, closeDisabled = false, modalOk = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--refuse-close") == 0)
      refuseClose = true;
    else if (std::strcmp(argv[i], "--close-disabled") == 0)
      closeDisabled = true;
    else if (std::strcmp(argv[i], "--modal-ok") == 0)
      modalOk = true;
    else
      className = platform::Utf8ToUtf16(argv[i]);
  }
  test_ui::TestForm form([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  form.SetAllowClose(!refuseClose);
  form.SetModalOk(modalOk);
  if (!form.Open(className)) {
    std::fprintf(stderr, "cannot open the window (error %u)\n", unsigned(platform::GetLastError()));
    return 2;
  }
  form.GetWindow().SetCloseEnabled(!closeDisabled);
  std::string licence =
      "{\\rtf1\\ansi{\\field{\\*\\fldinst HYPERLINK \"https://kova.test/licence\"}"
      "{\\fldrslt The licence agreement of the KOVA player}}}";
  form.Viewer().LoadRtf(
      std::span(reinterpret_cast<const uint8_t*>(licence.data()), licence.size()));
  std::printf("ready %llu\n", static_cast<unsigned long long>(form.GetWindow().Handle()));
  std::fflush(stdout);
  platform::Message message;
  while (platform::GetMessage(message))
    platform::DispatchMessage(message);
  return 0;
}
