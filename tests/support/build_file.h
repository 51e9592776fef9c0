// A file the build made (a library, a program), by the Linux path CMake gives for it, as the
// test program reaches it: under Wine through drive Z:.
#pragma once

#include "platform/text.h"

#include <algorithm>
#include <string>

namespace test_support {

inline std::u16string BuildFile(const char* linuxPath) {
#ifdef _WIN32
  std::u16string windowsPath = u"Z:" + platform::Utf8ToUtf16(linuxPath);
  std::replace(windowsPath.begin(), windowsPath.end(), u'/', u'\\');
  return windowsPath;
#else
  return platform::Utf8ToUtf16(linuxPath);
#endif
}

} // namespace test_support
