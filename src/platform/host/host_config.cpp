#include "platform/host/host_config.h"

#include "platform/host/machine.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace platform::host {
namespace {

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos)
    return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool ParseUnsigned(const std::string& text, unsigned& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = static_cast<unsigned>(std::stoul(text));
  return true;
}

} // namespace

int DefaultBuild(int windows) {
  switch (windows) {
  case 7:
    return 7601;
  case 8:
    return 9200;
  case 11:
    return 22631;
  default:
    return 19045;
  }
}

bool IsValidMachineDpi(int dpi) {
  return dpi == 96 || dpi == 120 || dpi == 144 || dpi == 192;
}

HostConfig LoadHostConfig() {
  HostConfig config;
  std::ifstream in(MachineRoot() + "/host.ini");
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos)
      continue;
    std::string key = Trimmed(line.substr(0, eq));
    std::string value = Trimmed(line.substr(0, line.find(';')).substr(eq + 1));
    unsigned number = 0;
    bool isNumber = ParseUnsigned(value, number);
    if (key == "Windows" && isNumber)
      config.windows = static_cast<int>(number);
    else if (key == "Build" && isNumber)
      config.build = static_cast<int>(number);
    else if (key == "User" && !value.empty())
      config.user = value;
    else if (key == "Admin" && isNumber)
      config.admin = number != 0;
    else if (key == "Elevated" && isNumber)
      config.elevated = number != 0;
    else if (key == "Elevation")
      config.elevationAccepted = value != "refuse";
    else if (key == "UILanguage" && isNumber)
      config.uiLanguage = number;
    else if (key == "AnsiCodePage" && isNumber)
      config.ansiCodePage = number;
    else if (key == "Dark" && isNumber)
      config.dark = number != 0;
    else if (key == "Dpi" && isNumber && IsValidMachineDpi(static_cast<int>(number)))
      config.dpi = static_cast<int>(number);
  }
  return config;
}

bool SaveHostConfig(const std::string& machineRoot, const HostConfig& config) {
  std::ostringstream text;
  text << "[Machine]\n"
       << "Windows=" << config.windows << "\n"
       << "Build=" << config.build << "\n"
       << "User=" << config.user << "\n"
       << "Admin=" << (config.admin ? 1 : 0) << "\n"
       << "Elevated=" << (config.elevated ? 1 : 0) << "\n"
       << "Elevation=" << (config.elevationAccepted ? "accept" : "refuse") << "\n"
       << "UILanguage=" << config.uiLanguage << "\n"
       << "AnsiCodePage=" << config.ansiCodePage << "\n"
       << "Dark=" << (config.dark ? 1 : 0) << "\n"
       << "Dpi=" << config.dpi << "\n";
  std::string path = machineRoot + "/host.ini";
  std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text.str();
    if (!out.flush())
      return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace platform::host
