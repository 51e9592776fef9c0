// box-answerer: stands in for the user at message boxes while Windows programs run under Wine,
// where no one could click them and a test would hang.
//
//   box-answerer LOG        watches until told to stop: every message box (a dialog of the
//                           system's dialog class with the box's text control) of any process
//                           is appended to LOG as "caption|text|button" (line breaks of the
//                           text as "\n") and that button is
//                           pressed, as a click on it would
//   box-answerer --stop     tells the watching one to finish; it ends once it has
//
// The buttons pressed are the entries of $KOVA_BOX_ANSWERS in order ("Retry,Ignore"), then
// each box's default button; an answer the box does not have presses its default button and is
// logged as "caption|text|default (no BUTTON)", so a wrong script shows in the log.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

namespace {

const wchar_t StopEventName[] = L"Local\\KovaBoxAnswererStop";
// The text control's id in every message box.
constexpr int MessageTextId = 0xFFFF;

struct Button {
  int id;
  const char* name;
};
constexpr Button Buttons[] = {{IDOK, "OK"},       {IDCANCEL, "Cancel"}, {IDABORT, "Abort"},
                              {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}, {IDYES, "Yes"},
                              {IDNO, "No"}};

std::string Utf8(const std::wstring& text) {
  if (text.empty())
    return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

// One log line per box: the line breaks of a box's text are written as "\n".
std::string OneLine(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r')
      continue;
    out += text[i] == '\n' ? std::string("\\n") : std::string(1, text[i]);
  }
  return out;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::vector<std::string> Answers() {
  std::vector<std::string> answers;
  const char* list = std::getenv("KOVA_BOX_ANSWERS");
  std::string entries = list ? list : "";
  for (size_t start = 0; !entries.empty();) {
    size_t comma = entries.find(',', start);
    std::string entry = entries.substr(start, comma - start);
    entry.erase(0, entry.find_first_not_of(' '));
    entry.erase(entry.find_last_not_of(' ') + 1);
    answers.push_back(entry);
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return answers;
}

struct Watch {
  FILE* log;
  std::vector<std::string> answers;
  size_t next = 0;
  std::set<HWND> answered; // a pressed box may take a moment to close
};

// The box's button of that id when the box shows it. Under Wine a Retry/Cancel box answers
// DM_GETDEFID with IDOK, a button it does not have; pressing that ended the box with IDOK, an
// answer no caller of such a box expects.
HWND ShownButton(HWND box, int id) {
  HWND control = ::GetDlgItem(box, id);
  return control && ::IsWindowVisible(control) ? control : nullptr;
}

// What Enter would press: the default the box names when it shows that button, else the button
// drawn as the default, else the leftmost (a box's first button is its default unless it
// names another).
int DefaultButton(HWND box) {
  LRESULT result = ::SendMessageW(box, DM_GETDEFID, 0, 0);
  if (HIWORD(result) == DC_HASDEFID && ShownButton(box, LOWORD(result)))
    return LOWORD(result);
  int leftmost = 0;
  LONG left = 0;
  for (const Button& button : Buttons) {
    HWND control = ShownButton(box, button.id);
    if (!control)
      continue;
    if ((::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return button.id;
    RECT place{};
    ::GetWindowRect(control, &place);
    if (!leftmost || place.left < left) {
      leftmost = button.id;
      left = place.left;
    }
  }
  return leftmost ? leftmost : IDOK;
}

void Answer(Watch& watch, HWND box) {
  HWND textControl = ::GetDlgItem(box, MessageTextId);
  std::string line = OneLine(Utf8(WindowText(box))) + "|" +
                     OneLine(Utf8(textControl ? WindowText(textControl) : L""));
  int pressed = 0;
  std::string how;
  if (watch.next < watch.answers.size()) {
    const std::string& wanted = watch.answers[watch.next++];
    for (const Button& button : Buttons)
      if (_stricmp(button.name, wanted.c_str()) == 0 && ShownButton(box, button.id))
        pressed = button.id;
    if (!pressed)
      how = "default (no " + wanted + ")";
  }
  if (!pressed)
    pressed = DefaultButton(box);
  if (how.empty())
    for (const Button& button : Buttons)
      if (button.id == pressed)
        how = button.name;
  std::fprintf(watch.log, "%s|%s\n", line.c_str(), how.c_str());
  std::fflush(watch.log);
  // A click reaches the dialog as the button's notification; posting it keeps this watcher
  // from waiting on a program that is busy.
  HWND control = ::GetDlgItem(box, pressed);
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(pressed, BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
  watch.answered.insert(box);
}

BOOL CALLBACK Visit(HWND window, LPARAM context) {
  auto& watch = *reinterpret_cast<Watch*>(context);
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, 16);
  // A box is shown once its caption and text are set: one still being built (a busy machine
  // makes that moment long) would be logged without them.
  if (std::wstring(className) != L"#32770" || !::GetDlgItem(window, MessageTextId) ||
      !::IsWindowVisible(window) || watch.answered.count(window))
    return TRUE;
  Answer(watch, window);
  return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"--stop") {
    HANDLE stop = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, StopEventName);
    if (!stop) {
      std::fprintf(stderr, "box-answerer: no watcher is running\n");
      return 1;
    }
    ::SetEvent(stop);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: box-answerer LOG | box-answerer --stop\n");
    return 2;
  }
  HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, StopEventName);
  Watch watch{_wfopen(argv[1], L"ab"), Answers()};
  if (!stop || !watch.log) {
    std::fprintf(stderr, "box-answerer: cannot start (error %lu)\n", ::GetLastError());
    return 1;
  }
  // One last look after the stop, for a box that came up just before it.
  while (::WaitForSingleObject(stop, 50) == WAIT_TIMEOUT) {
    // A closed box's handle may come back for the next one.
    std::erase_if(watch.answered, [](HWND box) { return !::IsWindow(box); });
    ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&watch));
  }
  ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&watch));
  std::fclose(watch.log);
  return 0;
}
