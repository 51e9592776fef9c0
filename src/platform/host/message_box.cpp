// Host backend of message boxes: logged and answered from $SETUP_HOST_ANSWERS, else by the
// default button. No one sits at the emulated machine to break a loop of questions, so the
// same box asked over and over without a scripted answer gets its cancelling button in the
// end, as a person would give up.
#include "platform/message_box.h"

#include "platform/errors.h"
#include "platform/host/machine_log.h"
#include "platform/host/run_files.h"
#include "platform/text.h"

#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

struct Button {
  int id;
  const char16_t* name;
};

std::vector<Button> ButtonsOf(uint32_t type) {
  switch (type & 0xF) {
  case MbOkCancel:
    return {{IdOk, u"OK"}, {IdCancel, u"Cancel"}};
  case MbAbortRetryIgnore:
    return {{IdAbort, u"Abort"}, {IdRetry, u"Retry"}, {IdIgnore, u"Ignore"}};
  case MbYesNoCancel:
    return {{IdYes, u"Yes"}, {IdNo, u"No"}, {IdCancel, u"Cancel"}};
  case MbYesNo:
    return {{IdYes, u"Yes"}, {IdNo, u"No"}};
  case MbRetryCancel:
    return {{IdRetry, u"Retry"}, {IdCancel, u"Cancel"}};
  default:
    return {{IdOk, u"OK"}};
  }
}

const char16_t* IconOf(uint32_t type) {
  switch (type & 0xF0) {
  case MbIconError:
    return u"Error";
  case MbIconQuestion:
    return u"Question";
  case MbIconWarning:
    return u"Warning";
  case MbIconInformation:
    return u"Information";
  default:
    return u"None";
  }
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Takes the next answer of $SETUP_HOST_ANSWERS. The position is kept beside the list it
// belongs to, so a new list (a new test) starts from its beginning.
bool NextAnswer(std::string& answer) {
  const char* list = std::getenv("SETUP_HOST_ANSWERS");
  if (!list || !*list)
    return false;
  std::string folder = host::RunFolder("");
  if (folder.empty())
    return false;
  int fd = ::open((folder + "answers").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  ::flock(fd, LOCK_EX);
  std::string state;
  host::ReadWholeFile(folder + "answers", state);
  size_t eol = state.find('\n');
  size_t position = 0;
  if (eol != std::string::npos && state.substr(0, eol) == list)
    position = std::strtoull(state.c_str() + eol + 1, nullptr, 10);
  std::vector<std::string> answers;
  std::string entries = list;
  for (size_t start = 0;;) {
    size_t comma = entries.find(',', start);
    answers.push_back(Trim(entries.substr(start, comma - start)));
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  bool have = position < answers.size();
  if (have) {
    answer = answers[position];
    std::string updated = std::string(list) + "\n" + std::to_string(position + 1) + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, updated.data(), updated.size(), 0) != static_cast<ssize_t>(updated.size()))
      have = false;
  }
  ::close(fd);
  return have;
}

// The number of times in a row the same box may go unanswered by a script before its
// cancelling button answers it: a retry loop that some person would have broken long since.
constexpr int UnansweredRepeatLimit = 20;

// The button that stops what the box asks about: Cancel, else Abort, else No, else the only
// button (OK).
const Button& CancellingButton(const std::vector<Button>& buttons) {
  for (int id : {IdCancel, IdAbort, IdNo})
    for (const auto& b : buttons)
      if (b.id == id)
        return b;
  return buttons.front();
}

// How many times in a row this process has now asked the same box (caption, text and type)
// without a scripted answer; a scripted answer or another box starts the count again.
int CountUnansweredRepeat(std::u16string_view caption, std::u16string_view text, uint32_t type,
                          bool answered) {
  static std::mutex lock;
  static std::u16string lastBox;
  static int repeats = 0;
  std::u16string box = std::u16string(caption) + u'\0' + std::u16string(text) + u'\0' +
                       Utf8ToUtf16(std::to_string(type));
  std::lock_guard guard(lock);
  if (answered) {
    lastBox.clear();
    repeats = 0;
    return 0;
  }
  if (box != lastBox) {
    lastBox = std::move(box);
    repeats = 0;
  }
  return ++repeats;
}

} // namespace

int MessageBox(WindowHandle, std::u16string_view text, std::u16string_view caption, uint32_t type) {
  auto buttons = ButtonsOf(type);
  size_t defaultIndex = (type >> 8) & 0xF;
  if (defaultIndex >= buttons.size())
    defaultIndex = 0; // Windows falls back to the first button too
  std::u16string names;
  for (const auto& b : buttons) {
    if (!names.empty())
      names += u',';
    names += b.name;
  }

  const Button* chosen = &buttons[defaultIndex];
  std::string scripted;
  std::u16string answer;
  const bool answered = NextAnswer(scripted);
  std::u16string note;
  if (answered) {
    answer = Utf8ToUtf16(scripted);
    chosen = nullptr;
    for (const auto& b : buttons)
      if (SameTextIgnoringCase(b.name, answer))
        chosen = &b;
  }
  const int repeats = CountUnansweredRepeat(caption, text, type, answered);
  if (repeats >= UnansweredRepeatLimit) {
    chosen = &CancellingButton(buttons);
    note = u"unanswered " + Utf8ToUtf16(std::to_string(repeats)) +
           u" times in a row: answered with the cancelling button";
  }
  std::vector<std::u16string> fields = {
      std::u16string(caption), std::u16string(text), names, IconOf(type),
      chosen ? std::u16string(chosen->name) : std::u16string(u"invalid answer ").append(answer)};
  if (!note.empty())
    fields.push_back(note);
  host::AppendMachineLog(host::MachineLogKind::MessageBox, fields);
  if (!chosen) {
    SetLastError(ErrorInvalidParameter);
    return 0;
  }
  return chosen->id;
}

} // namespace platform
