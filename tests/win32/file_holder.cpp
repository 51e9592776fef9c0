// file-holder: another program that holds a file open while a Windows program runs under Wine,
// so that the program meets a locked target as it would on a user's machine.
//
//   file-holder PATH           opens PATH for reading, sharing reading only (what a running
//                              program does to its own executable), prints "held" once it
//                              has, and keeps it open until told to stop
//   file-holder --stop         tells the holding one to close the file and end
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

const wchar_t StopEventName[] = L"Local\\KovaFileHolderStop";

} // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"--stop") {
    HANDLE stop = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, StopEventName);
    if (!stop) {
      std::fprintf(stderr, "file-holder: no holder is running\n");
      return 1;
    }
    ::SetEvent(stop);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: file-holder PATH | file-holder --stop\n");
    return 2;
  }
  HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, StopEventName);
  HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!stop || file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "file-holder: cannot hold the file (error %lu)\n", ::GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  ::WaitForSingleObject(stop, INFINITE);
  ::CloseHandle(file);
  return 0;
}
