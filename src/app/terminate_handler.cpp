// The Windows setup program's handler for an exception that nothing caught, in place of the
// C++ runtime's own. The entry catches every exception and shows it in the "Setup" box, so
// this runs only on a fault of the program itself; the runtime's handler would print the
// exception's demangled type to a console that a window program does not have, and would
// bring the whole demangler into every download.
#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() {
  std::abort();
}

} // namespace __gnu_cxx
