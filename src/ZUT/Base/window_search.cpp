#include "ZUT/Base/window_search.h"

namespace zut {

platform::WindowHandle FindWindowByClass(std::u16string_view className) {
  return platform::FindWindow(className);
}

} // namespace zut
