#include "ZUT/Base/code_page.h"

#include "platform/system.h"
#include "platform/text.h"

#include <atomic>

namespace zut {
namespace {

// The system's ANSI code page (host.ini on the emulated machine, GetACP on Windows).
unsigned SystemAnsiCodePage() {
  return platform::GetACP();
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
