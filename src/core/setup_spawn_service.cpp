// The spawn service: the server window of the non-elevated process and the requests the
// elevated copy sends to it.
#include "core/setup_spawn_service.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/message_window.h"
#include "platform/messaging.h"
#include "platform/shell.h"
#include "platform/system.h"

#include <atomic>
#include <string>

namespace {

using namespace platform;

constexpr std::u16string_view ServiceClassName = u"TSetupSpawnService";
constexpr std::u16string_view TokenMessageName = u"SpawnToken";

// Set on the main thread before any worker runs; read from any thread afterwards.
std::atomic<WindowHandle> serviceWindow{0};
std::atomic<bool> owned{false};
std::atomic<uint32_t> token{0};

void OpenAsThisUser(std::u16string_view file) {
  // The server opens what the elevated copy asks for; there is nobody to tell about a
  // failure (the client's send has no answer channel), and the shell logs it.
  ShellExecute(u"open", file, {}, {}, SwShow);
}

LResult ServiceWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WmCopyData && lParam != 0) {
    const auto* request = reinterpret_cast<const CopyDataStruct*>(lParam);
    if (request->dwData == token.load()) {
      std::u16string file;
      if (request->cbData >= 2 && request->lpData)
        file.assign(static_cast<const char16_t*>(request->lpData), request->cbData / 2);
      OpenAsThisUser(file);
    }
  }
  return DefWindowProc(window, message, wParam, lParam);
}

bool IsVistaOrLater() {
  return GetOsVersion().major >= 6;
}

} // namespace

void TSetupSpawnService::Initialize(uintptr_t parentWindow) {
  if (serviceWindow.load() != 0)
    throw Exception(u"SpawnService is already initialized");
  if (parentWindow != 0) {
    serviceWindow = parentWindow;
    owned = false;
  } else {
    serviceWindow = zut::AllocateHWnd(ServiceClassName, ServiceWindowProc);
    owned = true;
  }
  token = RegisterWindowMessage(TokenMessageName);
}

void TSetupSpawnService::Execute(std::u16string_view fileName) {
  WindowHandle window = serviceWindow.load();
  if (window != 0 && !owned.load()) {
    // A server that has ended loses the request: the send fails and nobody is left to open
    // the file as the user.
    CopyDataStruct request;
    request.dwData = token.load();
    request.cbData = static_cast<uint32_t>(fileName.size() * 2);
    request.lpData = fileName.data();
    SendMessage(window, WmCopyData, 0, reinterpret_cast<LParam>(&request));
    return;
  }
  if (IsVistaOrLater())
    // The running shell opens its parameter with the logged-on user's own rights.
    ShellExecute(u"open", std::u16string(u"Explorer") + u".exe", fileName, {}, SwShow);
  else
    ShellExecute(u"open", fileName, {}, {}, SwShow);
}

void TSetupSpawnService::Finalize() {
  if (owned.load())
    zut::DeallocateHWnd(serviceWindow.load());
  serviceWindow = 0;
  owned = false;
}

uintptr_t TSetupSpawnService::Window() {
  return serviceWindow.load();
}

uint32_t TSetupSpawnService::Token() {
  return token.load();
}
