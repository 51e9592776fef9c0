// toolkit-gallery: shows every control of the toolkit on one form, to look at the skins. Close
// the window to end it. With --states the "Hover" and "Pressed" buttons show those states, for
// screenshots taken from outside (`setup-host ui screenshot` on the host, a screen grab on
// Windows).
#include "ZUT/Base/exceptions.h"
#include "gallery_form.h"
#include "platform/messaging.h"

#include <cstdio>
#include <string>

namespace {

int Run(bool states) {
  gallery::TGalleryForm form;
  form.Show();
  if (states)
    form.ShowInteractiveStates();
  platform::Message message;
  while (!form.IsClosed() && platform::GetMessage(message))
    platform::DispatchMessage(message);
  return 0;
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  bool states = false;
  for (int i = 1; i < argc; ++i)
    if (std::wstring(argv[i]) == L"--states")
      states = true;
#else
int main(int argc, char** argv) {
  bool states = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--states")
      states = true;
#endif
  try {
    return Run(states);
  } catch (const Exception& e) {
    std::fprintf(stderr, "toolkit-gallery: %s\n", e.what());
    return 1;
  }
}
