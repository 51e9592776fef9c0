// Where the tests' COM-server library (tests/core/fixture/com_server.cpp) records its calls:
// the file named by $KOVA_COM_SERVER_LOG, read by the library in the test program's process.
#pragma once

#include <cstdlib>
#include <string>

namespace test_support {

// "" stops the recording.
inline void SetComServerLog(const std::string& path) {
#ifdef _WIN32
  // The C runtime's environment, which the library's getenv reads.
  _putenv_s("KOVA_COM_SERVER_LOG", path.c_str());
#else
  if (path.empty())
    ::unsetenv("KOVA_COM_SERVER_LOG");
  else
    ::setenv("KOVA_COM_SERVER_LOG", path.c_str(), 1);
#endif
}

} // namespace test_support
