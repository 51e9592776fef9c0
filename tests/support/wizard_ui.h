// Drives the wizard of a setup that runs in the test's emulated machine from outside, as a
// user does: setup-host ui for single steps, scripts/wizard-walk for the walk from page to
// page. Every wait has a timeout, and message boxes are answered by the machine, so a test
// that goes wrong fails instead of hanging.
//
// Host only. Header-only, like the other test helpers; the including program defines
// KOVA_WIZARD_WALK as the script's path.
#pragma once

#include "platform/host/machine_log.h"
#include "platform/text.h"
#include "tools/run_tool.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// One line of `setup-host ui dump`.
struct UiControl {
  std::string name, className;
  bool visible = false, enabled = false, checked = false;
  std::string caption;
};

class WizardUi {
public:
  // The machine is the one $SETUP_HOST_ROOT names when the object is made.
  WizardUi() {
    const char* root = std::getenv("SETUP_HOST_ROOT");
    root_ = root ? root : "";
  }
  // A setup left open by a failed test would outlive it: its processes are ended here.
  ~WizardUi() { StopStartedSetups(); }

  // scripts/wizard-walk with its output: the pages it reached, one name a line.
  ToolResult Walk(const std::string& until = "", const std::string& shots = "") {
    std::vector<std::string> args;
    if (!until.empty())
      args.insert(args.end(), {"--until", until});
    if (!shots.empty())
      args.insert(args.end(), {"-o", shots});
    args.insert(args.end(), {"--timeout", "120"});
    return RunTool(KOVA_WIZARD_WALK, args, Options(std::chrono::seconds(600)));
  }

  // A `setup-host ui` command on the wizard window.
  ToolResult Ui(std::vector<std::string> args) {
    args.insert(args.begin(), "ui");
    args.insert(args.end(), {"--window", "TWizardForm"});
    return RunTool("setup-host", args, Options(std::chrono::seconds(60)));
  }

  bool WaitForControl(const std::string& name, int seconds = 120) {
    ToolResult r = RunTool("setup-host",
                           {"ui", "wait", "--control", name, "--timeout", std::to_string(seconds)},
                           Options(std::chrono::seconds(seconds + 30)));
    return r.ExitCode == 0;
  }

  // Whether the wizard window is gone within the time.
  bool WaitClosed(int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      ToolResult r = RunTool("setup-host", {"ui", "list"}, Options(std::chrono::seconds(30)));
      if (r.ExitCode == 0 && r.Out.find("\tTWizardForm\t") == std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::vector<UiControl> Dump() {
    std::vector<UiControl> controls;
    ToolResult r = Ui({"dump"});
    std::istringstream lines(r.Out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, '\t');)
        fields.push_back(field);
      if (fields.size() != 7)
        continue;
      controls.push_back({fields[0], fields[1], fields[2] == "visible", fields[3] == "enabled",
                          fields[4] == "checked", Unquote(fields[6])});
    }
    return controls;
  }

  // The control of that name a person can see, else the first of that name.
  std::optional<UiControl> Control(const std::string& name) {
    std::optional<UiControl> found;
    for (UiControl& control : Dump())
      if (control.name == name && (!found || (control.visible && !found->visible)))
        found = control;
    return found;
  }

  // The name of the page shown ("PageFinish"); empty when none.
  std::string ActivePage() {
    for (const UiControl& control : Dump())
      if (control.visible && control.className.starts_with("TSetup"))
        return control.name;
    return {};
  }

private:
  ToolOptions Options(std::chrono::seconds timeout) const {
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + root_};
    options.Timeout = timeout;
    return options;
  }

  // The caption as dump quotes it: \\, \", \r, \n, \t and \xHH undone.
  static std::string Unquote(const std::string& quoted) {
    std::string text;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
      if (quoted[i] != '\\' || i + 2 >= quoted.size()) {
        text += quoted[i];
        continue;
      }
      const char c = quoted[++i];
      if (c == 'r')
        text += '\r';
      else if (c == 'n')
        text += '\n';
      else if (c == 't')
        text += '\t';
      else if (c == 'x' && i + 2 < quoted.size()) {
        text += static_cast<char>(std::stoi(quoted.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else
        text += c;
    }
    return text;
  }

  // The setups the machine's shell started ("runas" records end in "started PID") that still
  // run: the elevated copies, which their first process's end would leave behind.
  void StopStartedSetups() {
    std::vector<platform::host::MachineLogRecord> records;
    std::string error;
    if (root_.empty() ||
        !platform::host::ReadMachineLog(platform::host::MachineLogKind::Shell, records, error))
      return;
    for (const auto& record : records) {
      const std::string result = platform::Utf16ToUtf8(record.fields.back());
      if (!result.starts_with("started "))
        continue;
      const long pid = std::strtol(result.c_str() + 8, nullptr, 10);
      std::ifstream environment("/proc/" + std::to_string(pid) + "/environ");
      std::string variables{std::istreambuf_iterator<char>(environment), {}};
      // Only a process of this machine: the number may since belong to another program.
      if (pid > 0 && variables.find("SETUP_HOST_ROOT=" + root_ + '\0') != std::string::npos)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
  }

  std::string root_;
};

} // namespace test_support
