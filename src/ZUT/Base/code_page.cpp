#include "ZUT/Base/code_page.h"

#include "platform/text.h"

#include <atomic>

namespace zut {
namespace {

// The system's ANSI code page. At merge this becomes the platform's answer from
// platform/system.h (host.ini on the emulated machine, GetACP on Windows); until that service
// exists, the Western European code page stands in for it.
unsigned SystemAnsiCodePage() {
  return 1252;
}

// 0 = follow the system's ANSI code page.
std::atomic<unsigned> chosenCodePage{0};

} // namespace

unsigned DefaultCodePage() {
  unsigned codePage = chosenCodePage.load(std::memory_order_relaxed);
  return codePage != 0 ? codePage : SystemAnsiCodePage();
}

bool SetDefaultCodePage(unsigned codePage) {
  if (codePage != 0 && !platform::IsCodePageSupported(codePage))
    return false;
  chosenCodePage.store(codePage, std::memory_order_relaxed);
  return true;
}

} // namespace zut
