// Host backend of the shell: verbs on the emulated machine, the association notice, and links.
#include "platform/shell.h"

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/host/host_config.h"
#include "platform/host/machine_log.h"
#include "platform/host/path_mapping.h"
#include "platform/host/shell_link.h"
#include "platform/text.h"

#include <cstdio>
#include <sys/stat.h>

namespace platform {
namespace {

std::u16string_view FileNamePart(std::u16string_view path) {
  size_t separator = path.find_last_of(u"\\/:");
  return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

std::u16string_view Extension(std::u16string_view path) {
  std::u16string_view name = FileNamePart(path);
  size_t dot = name.find_last_of(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot);
}

// "http://...", "mailto:...": a scheme of two or more characters before the colon (one
// character is a drive letter).
bool IsUrl(std::u16string_view file) {
  size_t colon = file.find(u':');
  if (colon == std::u16string_view::npos || colon < 2)
    return false;
  for (size_t i = 0; i < colon; ++i) {
    char16_t c = file[i];
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
              (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
    if (!ok)
      return false;
  }
  return true;
}

bool IsProgram(std::u16string_view file) {
  std::u16string_view ext = Extension(file);
  for (std::u16string_view known : {u".exe", u".com", u".bat", u".cmd"})
    if (SameTextIgnoringCase(ext, known))
      return true;
  return false;
}

// Maps a file named to the shell to the host: absolute paths through the machine, relative
// ones against the given folder (or the current one).
bool LocateFile(std::u16string_view file, std::u16string_view directory, std::string& hostPath) {
  bool absolute = (file.size() >= 2 && file[1] == u':') || file.substr(0, 2) == u"\\\\" ||
                  (!file.empty() && file[0] == u'/');
  if (absolute)
    return host::MapToHostPath(file, hostPath);
  if (!directory.empty()) {
    std::u16string full(directory);
    if (full.back() != u'\\' && full.back() != u'/')
      full += u'\\';
    return host::MapToHostPath(full + std::u16string(file), hostPath);
  }
  hostPath = Utf16ToUtf8(file);
  for (auto& c : hostPath)
    if (c == '\\')
      c = '/';
  return true;
}

bool Exists(const std::string& hostPath, bool& parentExists) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0)
    return true;
  size_t slash = hostPath.find_last_of('/');
  parentExists = slash == std::string::npos ||
                 ::stat(hostPath.substr(0, slash == 0 ? 1 : slash).c_str(), &st) == 0;
  return false;
}

void Log(const ShellExecuteInfo& info, std::u16string_view outcome) {
  host::AppendMachineLog(host::MachineLogKind::Shell,
                         {info.verb.empty() ? u"open" : info.verb, info.file, info.parameters,
                          info.directory, std::u16string(outcome)});
}

bool Fail(const ShellExecuteInfo& info, uint32_t error) {
  Log(info, u"failed " + Utf8ToUtf16(std::to_string(error)));
  SetLastError(error);
  return false;
}

} // namespace

bool ShellExecuteEx(ShellExecuteInfo& info) {
  bool runas = SameTextIgnoringCase(info.verb, u"runas");
  if (!runas && !info.verb.empty() && !SameTextIgnoringCase(info.verb, u"open"))
    return Fail(info, ErrorNotSupported);
  if (info.file.empty())
    return Fail(info, ErrorFileNotFound);
  if (runas && !host::LoadHostConfig().elevationAccepted) {
    Log(info, u"cancelled");
    SetLastError(ErrorCancelled);
    return false;
  }
  if (IsUrl(info.file)) {
    Log(info, u"opened");
    return true;
  }
  std::string hostPath;
  bool parentExists = true;
  if (!LocateFile(info.file, info.directory, hostPath))
    return Fail(info, GetLastError());
  if (!Exists(hostPath, parentExists)) {
    // The shell's own program: the running shell opens its parameter with the user's rights.
    if (SameTextIgnoringCase(FileNamePart(info.file), u"explorer.exe")) {
      Log(info, u"opened by the shell");
      return true;
    }
    return Fail(info, parentExists ? ErrorFileNotFound : ErrorPathNotFound);
  }
  if (!IsProgram(info.file)) {
    Log(info, u"opened");
    return true;
  }
  std::u16string commandLine = u"\"" + info.file + u"\"";
  if (!info.parameters.empty())
    commandLine += u" " + info.parameters;
  ProcessStartup startup;
  startup.showWindow = info.show != SwHide;
  startup.currentDirectory = info.directory;
  startup.elevated = runas;
  auto process = CreateProcess(commandLine, startup);
  if (!process)
    return Fail(info, GetLastError());
  Log(info, u"started " + Utf8ToUtf16(std::to_string(process->Id())));
  if (info.keepProcess)
    info.process = std::move(process);
  return true;
}

intptr_t ShellExecute(std::u16string_view verb, std::u16string_view file,
                      std::u16string_view parameters, std::u16string_view directory, int show) {
  ShellExecuteInfo info;
  info.verb = verb;
  info.file = file;
  info.parameters = parameters;
  info.directory = directory;
  info.show = show;
  if (ShellExecuteEx(info))
    return 42; // any value above 32 means success
  uint32_t error = GetLastError();
  return error == ErrorFileNotFound   ? SeErrFileNotFound
         : error == ErrorPathNotFound ? SeErrPathNotFound
                                      : SeErrAccessDenied;
}

void SHChangeNotify(uint32_t eventId, uint32_t flags) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%08X", eventId);
  std::u16string event = Utf8ToUtf16(text);
  std::snprintf(text, sizeof text, "0x%04X", flags);
  host::AppendMachineLog(
      host::MachineLogKind::Association,
      {eventId == ShcneAssocChanged ? u"SHCNE_ASSOCCHANGED" : event, Utf8ToUtf16(text)});
}

bool SaveShellLink(std::u16string_view linkPath, std::u16string_view targetPath) {
  uint32_t attributes = 0x20; // FILE_ATTRIBUTE_ARCHIVE
  uint64_t size = 0;
  std::string hostTarget;
  struct stat st;
  if (host::MapToHostPath(targetPath, hostTarget) && ::stat(hostTarget.c_str(), &st) == 0) {
    size = static_cast<uint64_t>(st.st_size);
    if (S_ISDIR(st.st_mode))
      attributes = 0x10; // FILE_ATTRIBUTE_DIRECTORY
  }
  std::string bytes =
      host::EncodeShellLink(targetPath, attributes, size, host::LoadHostConfig().ansiCodePage);
  FileHandle file =
      CreateFile(linkPath, GenericWrite, FileShareRead, CreationDisposition::CreateAlways);
  if (file == InvalidFileHandle)
    return false;
  uint32_t written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), written);
  uint32_t error = GetLastError();
  CloseHandle(file);
  if (!ok)
    SetLastError(error);
  return ok;
}

bool LoadShellLinkTarget(std::u16string_view linkPath, std::u16string& targetPath) {
  FileHandle file = CreateFile(linkPath, GenericRead, FileShareRead | FileShareWrite,
                               CreationDisposition::OpenExisting);
  if (file == InvalidFileHandle)
    return false;
  // Links are small; anything beyond 1 MiB is not one.
  std::string bytes(1 << 20, '\0');
  uint32_t read = 0;
  bool ok = ReadFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), read);
  CloseHandle(file);
  if (!ok)
    return false;
  bytes.resize(read);
  std::u16string folder(linkPath.substr(0, linkPath.find_last_of(u"\\/") + 1));
  if (!host::DecodeShellLink(bytes, folder, host::LoadHostConfig().ansiCodePage, targetPath)) {
    SetLastError(ErrorBadFormat);
    return false;
  }
  return true;
}

} // namespace platform
