// Starting another program from a command line, of the foundation library: optionally waiting
// for its end, reading its exit code, and capturing its standard output and error.
//
// Static operations without state; callable from any thread. The wait does not deliver the
// calling thread's messages: do not call it with waiting on the main thread while the worker
// sends to it.
#pragma once

#include "ZUT/Base/streams.h"
#include "platform/process.h"

#include <cstdint>
#include <memory>
#include <string_view>

class TProcessHelper {
public:
  enum : uint32_t {
    pfWait = 0x1,       // wait for the end (and capture output, when streams are given)
    pfShowWindow = 0x2, // show the program's window normally; otherwise it is hidden
  };

  // Starts the command line; waits (at most 5 seconds) until it takes input, which failing
  // ends the call with false. With pfWait waits for the end without limit, gives the exit
  // code when asked, and reads the output and error into the streams (every 10 ms while it
  // runs, once more at its end). Without pfWait the process is handed to the caller when
  // asked. False when the program cannot be started.
  static bool Execute(std::u16string_view commandLine, uint32_t flags, uint32_t* exitCode = nullptr,
                      std::unique_ptr<platform::Process>* process = nullptr,
                      TStream* output = nullptr, TStream* error = nullptr);
};
