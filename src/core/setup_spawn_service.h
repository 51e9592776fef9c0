// Opening files and web pages with the user's own, non-elevated rights.
//
// A setup that relaunched itself elevated keeps its first, non-elevated process waiting; that
// process owns a hidden message-only window of class "TSetupSpawnService" (the server role).
// The elevated copy learns the window's handle from its command line and sends it one
// WM_COPYDATA request per file to open (the client role). Without either role, files are
// handed to the running shell, which opens them with the logged-on user's rights.
//
// Threading: Initialize and Finalize run on the main thread (the server window belongs to
// it). Execute may be called from any thread; in the client role it blocks until the server
// has opened the file.
#pragma once

#include <cstdint>
#include <string_view>

class TSetupSpawnService {
public:
  TSetupSpawnService() = delete;

  // parentWindow 0: become the server and create the own window; otherwise become a client
  // of that window. Raises "SpawnService is already initialized" when called twice.
  static void Initialize(uintptr_t parentWindow);
  // Opens a file or URL as the non-elevated user (see above).
  static void Execute(std::u16string_view fileName);
  // Destroys the own window (server role) and forgets the service window. The program entry
  // calls it before it returns, while the platform's window tables still exist.
  static void Finalize();

  // The service window: the own one (server) or the parent's (client); 0 before Initialize.
  static uintptr_t Window();
  // The id of the "SpawnToken" registered message; 0 before Initialize.
  static uint32_t Token();
};
