// Host backend: the state files, requests, replies and key names of `setup-host ui`.
#include "platform/host/ui_protocol.h"

#include "platform/host/run_files.h"
#include "platform/host/window_table.h"
#include "platform/messaging.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <unistd.h>

namespace platform::host {
namespace {

std::string StatePath(const std::string& folder, uint64_t handle) {
  return folder + "/" + std::to_string(handle);
}

bool ParseState(const std::string& content, UiWindowState& state) {
  size_t first = content.find('\n');
  size_t second = first == std::string::npos ? first : content.find('\n', first + 1);
  if (second == std::string::npos)
    return false;
  unsigned visible = 0, enabled = 0;
  unsigned long long activation = 0;
  if (std::sscanf(content.c_str() + second + 1, "%u %u %llu", &visible, &enabled, &activation) != 3)
    return false;
  state.className = Utf8ToUtf16(std::string_view(content).substr(0, first));
  state.caption = Utf8ToUtf16(std::string_view(content).substr(first + 1, second - first - 1));
  state.visible = visible != 0;
  state.enabled = enabled != 0;
  state.activation = activation;
  return true;
}

std::string OneLine(std::u16string_view text) {
  std::string line = Utf16ToUtf8(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  return line;
}

} // namespace

bool WriteUiWindowState(const UiWindowState& state) {
  std::string folder = RunFolder("ui");
  if (folder.empty())
    return false;
  std::string content = OneLine(state.className) + "\n" + OneLine(state.caption) + "\n" +
                        (state.visible ? "1 " : "0 ") + (state.enabled ? "1 " : "0 ") +
                        std::to_string(state.activation) + "\n";
  return WriteFileAtomically(StatePath(folder, state.handle), content);
}

void RemoveUiWindowState(uint64_t handle) {
  std::string folder = RunFolder("ui");
  if (!folder.empty())
    ::unlink(StatePath(folder, handle).c_str());
}

std::vector<UiWindowState> ListUiWindows() {
  std::vector<UiWindowState> states;
  std::string folder = RunFolder("ui");
  DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
  if (!dir)
    return states;
  std::vector<uint64_t> handles;
  while (dirent* d = ::readdir(dir)) {
    char* end = nullptr;
    uint64_t handle = std::strtoull(d->d_name, &end, 10);
    if (handle != 0 && end && *end == 0)
      handles.push_back(handle);
  }
  ::closedir(dir);
  std::sort(handles.begin(), handles.end());
  for (uint64_t handle : handles) {
    std::string path = StatePath(folder, handle), content;
    WindowEntry entry;
    UiWindowState state;
    if (!LookupWindowEntry(handle, entry)) {
      ::unlink(path.c_str()); // its window (or process) is gone
      continue;
    }
    if (ReadWholeFile(path, content) && ParseState(content, state)) {
      state.handle = handle;
      states.push_back(std::move(state));
    }
  }
  return states;
}

uint64_t ActivationStamp() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

std::string EncodeUiWords(const std::vector<std::string>& words) {
  std::string data;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0)
      data.push_back('\0');
    data += words[i];
  }
  return data;
}

std::vector<std::string> DecodeUiWords(std::string_view data) {
  std::vector<std::string> words;
  if (data.empty())
    return words;
  for (size_t start = 0;;) {
    size_t end = data.find('\0', start);
    words.emplace_back(data.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos)
      return words;
    start = end + 1;
  }
}

// The reply path is the first word.
std::string EncodeUiRequest(const UiRequest& request) {
  std::vector<std::string> words{request.replyPath};
  words.insert(words.end(), request.words.begin(), request.words.end());
  return EncodeUiWords(words);
}

bool DecodeUiRequest(std::string_view data, UiRequest& request) {
  request = {};
  std::vector<std::string> words = DecodeUiWords(data);
  if (words.size() < 2 || words[0].empty())
    return false;
  request.replyPath = words[0];
  request.words.assign(words.begin() + 1, words.end());
  return true;
}

bool WriteUiReply(const std::string& path, bool ok, std::string_view body) {
  return WriteFileAtomically(path, std::string(ok ? "ok\n" : "error\n") + std::string(body));
}

bool ReadUiReply(const std::string& path, bool& ok, std::string& body) {
  std::string content;
  if (!ReadWholeFile(path, content))
    return false;
  size_t eol = content.find('\n');
  if (eol == std::string::npos)
    return false; // not complete (replies are written whole, so this is damage)
  ok = content.compare(0, eol, "ok") == 0;
  body = content.substr(eol + 1);
  return true;
}

bool BroadcastUiSettingsChange() {
  uint32_t message = RegisterWindowMessage(UiSettingsMessageName);
  if (message == 0)
    return false;
  for (const auto& state : ListUiWindows())
    PostMessage(state.handle, message, 0, 0); // a window that closed meanwhile needs nothing
  return true;
}

} // namespace platform::host
