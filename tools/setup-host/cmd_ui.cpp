// setup-host ui: sees and drives the UI windows of the machine's programs from outside, as a
// user would: lists them, dumps their controls, clicks, types, presses keys, chooses items,
// closes them and takes screenshots.
#include "command.h"
#include "platform/errors.h"
#include "platform/host/run_files.h"
#include "platform/host/ui_protocol.h"
#include "platform/messaging.h"
#include "platform/text.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>
#include <unistd.h>

namespace setup_host {
namespace {

const char* const usage =
    "usage: setup-host ui list\n"
    "       setup-host ui dump [--window CLASS]\n"
    "       setup-host ui click NAME [--window CLASS]\n"
    "       setup-host ui type NAME TEXT [--window CLASS]\n"
    "       setup-host ui key KEY [--window CLASS]\n"
    "       setup-host ui choose NAME ITEM [--window CLASS]\n"
    "       setup-host ui close [--window CLASS]\n"
    "       setup-host ui screenshot [--window CLASS] -o FILE.png\n"
    "       setup-host ui wait (--window CLASS | --control NAME) [--timeout S]\n\n"
    "The window is the foreground one (the last activated) unless --window names its class.\n"
    "list prints one line per visible window: handle, class, caption, separated by tabs.\n"
    "dump prints one line per control: name, class, visible|hidden, enabled|disabled,\n"
    "checked|unchecked|-, focused|- and its caption or text in double quotes (\\\\, \\\",\n"
    "\\r, \\n, \\t escaped, other control characters as \\xHH), separated by tabs.\n"
    "A NAME is a control's name, or CLASS#N as dump prints it. click presses and releases\n"
    "the mouse on the middle of the control; type clicks it, selects all (Ctrl+A) and types\n"
    "TEXT; key presses KEY (Enter, Escape, Tab, Shift+Tab, Space, Backspace, Delete, Up, Down,\n"
    "Left, Right, Home, End, PageUp, PageDown, F1..F24, a letter or digit, with Shift+, Ctrl+\n"
    "or Alt+) on the focused control; choose focuses the list (a click) and moves to ITEM with\n"
    "Home and Down; close presses the close box. Each returns once the window has handled the\n"
    "input, or once a dialog it opened is up. wait returns once the window or control is there\n"
    "(timeout 10 s). Exit 1 when a window, control, item or key is not found or the window\n"
    "refuses the input.\n";

// How long a window may take to answer one request before the command gives up.
constexpr auto AnswerTimeout = std::chrono::seconds(30);

// A negative answer: printed, exit 1.
struct NotFound : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::vector<std::string> words;
  std::string windowClass, control, output;
  double timeoutSeconds = 10;
};

Options Parse(const Args& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--window")
      o.windowClass = OptionValue(args, i);
    else if (a == "--control")
      o.control = OptionValue(args, i);
    else if (a == "-o")
      o.output = OptionValue(args, i);
    else if (a == "--timeout") {
      const std::string& v = OptionValue(args, i);
      char* end = nullptr;
      o.timeoutSeconds = std::strtod(v.c_str(), &end);
      if (v.empty() || *end || !(o.timeoutSeconds >= 0) || o.timeoutSeconds > 86400)
        throw UsageError("--timeout needs seconds, not '" + v + "'");
    } else if (a.size() > 1 && a[0] == '-' && a != "-")
      throw UsageError("unknown option " + a);
    else
      o.words.push_back(a);
  }
  return o;
}

// The visible window of that class (any class when empty) activated last, or nullopt.
std::optional<platform::host::UiWindowState> FindUiWindow(const std::string& windowClass) {
  std::optional<platform::host::UiWindowState> best;
  std::u16string wanted = platform::Utf8ToUtf16(windowClass);
  for (auto& state : platform::host::ListUiWindows()) {
    if (!state.visible ||
        (!wanted.empty() && !platform::SameTextIgnoringCase(state.className, wanted)))
      continue;
    if (!best || state.activation >= best->activation)
      best = state;
  }
  return best;
}

platform::host::UiWindowState TargetWindow(const Options& o) {
  auto window = FindUiWindow(o.windowClass);
  if (!window)
    throw NotFound(o.windowClass.empty() ? "no window is open"
                                         : "no window of class " + o.windowClass + " is open");
  return *window;
}

// Sends a request and waits for its reply; the reply's body, or NotFound with the window's
// message when it refused.
std::string Request(const platform::host::UiWindowState& window, std::vector<std::string> words) {
  std::string folder = platform::host::RunFolder("ui-replies");
  if (folder.empty())
    throw ToolError("cannot create the machine's run folder");
  static std::atomic<int> counter{0};
  std::string replyPath =
      folder + "/" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  ::unlink(replyPath.c_str());
  std::string data = platform::host::EncodeUiRequest({replyPath, std::move(words)});
  // The send runs on a thread of its own, so that a window whose thread is stuck cannot hang
  // the command: it gives up after the timeout.
  auto sent = std::make_shared<std::promise<std::pair<platform::LResult, uint32_t>>>();
  auto answer = sent->get_future();
  std::thread([sent, data, handle = window.handle] {
    platform::CopyDataStruct copy{platform::host::UiRequestId, uint32_t(data.size()), data.data()};
    platform::LResult result = platform::SendMessage(handle, platform::WmCopyData, 0,
                                                     reinterpret_cast<platform::LParam>(&copy));
    sent->set_value({result, platform::GetLastError()});
  }).detach();
  auto deadline = std::chrono::steady_clock::now() + AnswerTimeout;
  if (answer.wait_until(deadline) != std::future_status::ready)
    throw ToolError("the window " + platform::Utf16ToUtf8(window.className) +
                    " did not answer in time");
  auto [result, error] = answer.get();
  if (result != 1)
    throw NotFound("the window " + platform::Utf16ToUtf8(window.className) +
                   " is gone or does not take requests (error " + std::to_string(error) + ")");
  bool ok = false;
  std::string body;
  while (!platform::host::ReadUiReply(replyPath, ok, body)) {
    if (std::chrono::steady_clock::now() > deadline)
      throw ToolError("the window " + platform::Utf16ToUtf8(window.className) +
                      " did not finish the request in time");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::unlink(replyPath.c_str());
  if (!ok)
    throw NotFound(body.empty() || body.back() != '\n' ? body : body.substr(0, body.size() - 1));
  return body;
}

// The controls of a dump reply, UiDumpFields words each.
std::vector<std::vector<std::string>> Controls(const std::string& dump) {
  std::vector<std::string> words = platform::host::DecodeUiWords(dump);
  if (words.size() % platform::host::UiDumpFields != 0)
    throw ToolError("the window's answer is damaged");
  std::vector<std::vector<std::string>> controls;
  for (size_t i = 0; i < words.size(); i += platform::host::UiDumpFields)
    controls.emplace_back(words.begin() + long(i),
                          words.begin() + long(i + platform::host::UiDumpFields));
  return controls;
}

bool HasVisibleControl(const std::string& dump, const std::string& name) {
  std::u16string wanted = platform::Utf8ToUtf16(name);
  for (const auto& fields : Controls(dump))
    if (fields[2] == "visible" &&
        platform::SameTextIgnoringCase(platform::Utf8ToUtf16(fields[0]), wanted))
      return true;
  return false;
}

int Wait(const Options& o) {
  if (o.windowClass.empty() && o.control.empty())
    throw UsageError("wait needs --window CLASS or --control NAME");
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(int64_t(o.timeoutSeconds * 1000));
  for (;;) {
    auto window = FindUiWindow(o.windowClass);
    if (window) {
      if (o.control.empty())
        return 0;
      try {
        if (HasVisibleControl(Request(*window, {"dump"}), o.control))
          return 0;
      } catch (const NotFound&) {
        // The window closed meanwhile: another may come.
      }
    }
    if (std::chrono::steady_clock::now() >= deadline)
      throw NotFound("timed out waiting for " + (o.control.empty() ? "the window " + o.windowClass
                                                                   : "the control " + o.control));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int Run(const Args& args) {
  Options o = Parse(args);
  if (o.words.empty())
    throw UsageError("missing the ui command");
  const std::string command = o.words[0];
  auto expect = [&](size_t count) {
    if (o.words.size() != count)
      throw UsageError("ui " + command + " takes " + std::to_string(count - 1) + " argument" +
                       (count == 2 ? "" : "s"));
  };
  if (command == "list") {
    expect(1);
    for (const auto& state : platform::host::ListUiWindows())
      if (state.visible)
        PrintLine(platform::Utf8ToUtf16(std::to_string(state.handle)) + u"\t" + state.className +
                  u"\t" + state.caption);
    return 0;
  }
  if (command == "wait") {
    expect(1);
    return Wait(o);
  }
  if (command == "screenshot") {
    expect(1);
    if (o.output.empty())
      throw UsageError("screenshot needs -o FILE.png");
    std::string path = std::filesystem::absolute(o.output).string();
    Request(TargetWindow(o), {"screenshot", path});
    return 0;
  }
  if (command == "dump") {
    expect(1);
    for (const auto& fields : Controls(Request(TargetWindow(o), {"dump"}))) {
      std::u16string line;
      for (size_t i = 0; i + 1 < fields.size(); ++i)
        line += platform::Utf8ToUtf16(fields[i]) + u"\t";
      PrintLine(line + tool_common::QuoteText(platform::Utf8ToUtf16(fields.back())));
    }
    return 0;
  }
  if (command == "close")
    expect(1);
  else if (command == "click" || command == "key")
    expect(2);
  else if (command == "type" || command == "choose")
    expect(3);
  else
    throw UsageError("unknown ui command " + command);
  Request(TargetWindow(o), o.words);
  return 0;
}

} // namespace

int CmdUi(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(usage, stdout);
    return 0;
  }
  try {
    return Run(args);
  } catch (const NotFound& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "setup-host ui: %s\n", e.what());
    return 1;
  }
}

} // namespace setup_host
