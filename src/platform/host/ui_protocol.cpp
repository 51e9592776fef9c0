// Host backend: the state files, requests, replies and key names of `setup-host ui`.
#include "platform/host/ui_protocol.h"

#include "platform/host/run_files.h"
#include "platform/host/window_table.h"
#include "platform/messaging.h"
#include "platform/text.h"
#include "platform/ui/input.h"

#include <algorithm>
#include <cctype>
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

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
           return lower(x) == lower(y);
         });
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

bool ParseUiKey(std::string_view name, UiKeyStroke& stroke) {
  using namespace platform::ui;
  stroke = {};
  for (;;) {
    size_t plus = name.find('+');
    if (plus == std::string_view::npos || plus + 1 == name.size())
      break;
    std::string_view prefix = name.substr(0, plus);
    if (EqualsIgnoringAsciiCase(prefix, "Shift"))
      stroke.modifiers |= ModShift;
    else if (EqualsIgnoringAsciiCase(prefix, "Ctrl") || EqualsIgnoringAsciiCase(prefix, "Control"))
      stroke.modifiers |= ModControl;
    else if (EqualsIgnoringAsciiCase(prefix, "Alt"))
      stroke.modifiers |= ModAlt;
    else
      return false;
    name = name.substr(plus + 1);
  }
  struct Named {
    const char* name;
    uint16_t vk;
    char16_t character;
  };
  static const Named named[] = {
      {"Enter", VkReturn, u'\r'},
      {"Escape", VkEscape, 0x1B},
      {"Tab", VkTab, u'\t'},
      {"Space", VkSpace, u' '},
      {"Backspace", VkBack, 0x08},
      {"Delete", VkDelete, 0},
      {"Up", VkUp, 0},
      {"Down", VkDown, 0},
      {"Left", VkLeft, 0},
      {"Right", VkRight, 0},
      {"Home", VkHome, 0},
      {"End", VkEnd, 0},
      {"PageUp", VkPrior, 0},
      {"PageDown", VkNext, 0},
      {"F4", VkF4, 0},
  };
  bool found = false;
  for (const auto& n : named)
    if (EqualsIgnoringAsciiCase(name, n.name)) {
      stroke.virtualKey = n.vk;
      stroke.character = n.character;
      found = true;
    }
  if (!found) {
    if (name.size() != 1 || !std::isalnum(static_cast<unsigned char>(name[0])))
      return false;
    char c = name[0];
    stroke.virtualKey = uint16_t(c >= 'a' && c <= 'z' ? c - 32 : c);
    bool upper = (stroke.modifiers & ModShift) != 0;
    stroke.character = char16_t(std::isdigit(static_cast<unsigned char>(c))
                                    ? c
                                    : (upper ? stroke.virtualKey : stroke.virtualKey + 32));
  }
  // With Alt a key gives no typed character (the system keeps it for access keys); with Ctrl a
  // letter gives its control code, as on Windows.
  if (stroke.modifiers & ModAlt)
    stroke.character = 0;
  else if (stroke.modifiers & ModControl)
    stroke.character = stroke.virtualKey >= 'A' && stroke.virtualKey <= 'Z'
                           ? char16_t(stroke.virtualKey - 'A' + 1)
                           : 0;
  return true;
}

UiKeyStroke KeyStrokeForCharacter(char16_t c) {
  UiKeyStroke stroke;
  stroke.character = c;
  if (c >= u'a' && c <= u'z')
    stroke.virtualKey = uint16_t(c - 32);
  else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ') {
    stroke.virtualKey = uint16_t(c);
    if (c >= u'A' && c <= u'Z')
      stroke.modifiers = platform::ui::ModShift;
  }
  // Other characters come as from an input method: no key of their own (virtual key 0).
  return stroke;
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
