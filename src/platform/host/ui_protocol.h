// How `setup-host ui` and the host's UI windows talk across processes. Host backend only.
//
// A UI window keeps a state file in <root>/run/ui/<handle> ("class\ncaption\nvisible enabled
// activation\n", the caption with line breaks as spaces) so that `ui list` reads every
// window's caption without asking it. Everything else is a request: a WM_COPYDATA send with
// dwData UiRequestId and the request encoded below. The window answers in a reply file of the
// run folder that the requester named; input requests are answered once the window has
// handled the input they produced, so a request that follows sees its effects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::host {

inline constexpr uintptr_t UiRequestId = 0x4B554951; // WM_COPYDATA dwData of a request
// The registered message every UI window gets when the machine's PPI or theme has changed.
inline constexpr std::u16string_view UiSettingsMessageName = u"KovaHostUiSettingsChanged";

struct UiWindowState {
  uint64_t handle = 0;
  std::u16string className;
  std::u16string caption;
  bool visible = false;
  bool enabled = true;
  uint64_t activation = 0; // when it was last activated; the newest is the foreground window
};

bool WriteUiWindowState(const UiWindowState& state);
void RemoveUiWindowState(uint64_t handle);
// The states of live windows, by handle; states of windows that are gone are removed.
std::vector<UiWindowState> ListUiWindows();
// A stamp that orders activations across processes.
uint64_t ActivationStamp();

struct UiRequest {
  std::string replyPath;
  std::vector<std::string> words; // the command and its arguments, UTF-8
};
std::string EncodeUiRequest(const UiRequest& request);
bool DecodeUiRequest(std::string_view data, UiRequest& request);

// Words (which never hold a NUL) as one string, and back: requests, and the fields of the
// controls a dump replies with (UiDumpFields per control: name, class, visible|hidden,
// enabled|disabled, checked|unchecked|-, focused|-, text).
std::string EncodeUiWords(const std::vector<std::string>& words);
std::vector<std::string> DecodeUiWords(std::string_view data);
inline constexpr size_t UiDumpFields = 7;

// A reply: "ok" or "error" on the first line, then the body.
bool WriteUiReply(const std::string& path, bool ok, std::string_view body);
bool ReadUiReply(const std::string& path, bool& ok, std::string& body);

// Tells every UI window of the machine that its PPI or theme may have changed. False with the
// last error when the message cannot be registered; windows that are gone are skipped.
bool BroadcastUiSettingsChange();

} // namespace platform::host
