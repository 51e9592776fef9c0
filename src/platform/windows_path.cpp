// Windows path syntax and GetFullPathName's normalisation, written as portable code so that it
// runs (and is tested) on every host.
#include "platform/windows_path.h"

namespace platform {
namespace {

bool IsLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t UpperLetter(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

bool StartsDrive(std::u16string_view text) {
  return text.size() >= 2 && IsLetter(text[0]) && text[1] == u':';
}

bool StartsWithAsciiNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (UpperLetter(text[i]) != UpperLetter(prefix[i]))
      return false;
  return true;
}

std::vector<std::u16string_view> SplitComponents(std::u16string_view text) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u'\\', start);
    if (end == std::u16string_view::npos)
      end = text.size();
    if (end > start)
      parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Windows drops a single trailing point of an inner component ("a." names "a"; "a.." and
// "..." are names of their own) and every trailing point and blank of the last component.
std::u16string TrimComponent(std::u16string_view name, bool last) {
  std::u16string result(name);
  if (last) {
    while (!result.empty() && (result.back() == u'.' || result.back() == u' '))
      result.pop_back();
  } else if (result.size() >= 2 && result.back() == u'.' && result[result.size() - 2] != u'.') {
    result.pop_back();
  }
  return result;
}

// Fills parsed.components from the text below the root. A normalised path has "." and ".."
// resolved without ever leaving the root and its names trimmed; an extended path keeps every
// component as written, as Windows passes it on untouched.
void AddComponents(std::u16string_view rest, bool normalise, WindowsPath& parsed) {
  auto parts = SplitComponents(rest);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::u16string_view part = parts[i];
    if (!normalise) {
      parsed.components.emplace_back(part);
      continue;
    }
    if (part == u".")
      continue;
    if (part == u"..") {
      if (!parsed.components.empty())
        parsed.components.pop_back();
      continue;
    }
    bool last = i + 1 == parts.size() && !parsed.trailingSeparator;
    std::u16string name = TrimComponent(part, last);
    if (!name.empty())
      parsed.components.push_back(std::move(name));
  }
}

// Parses a path whose separators are backslashes ("/" is a separator only where the caller
// turned it into one).
bool ParseBackslashed(std::u16string_view text, bool normalise, WindowsPath& parsed) {
  parsed = WindowsPath{};
  parsed.trailingSeparator = !text.empty() && text.back() == u'\\';
  std::u16string_view rest;
  auto parseDriveOrDevice = [&](std::u16string_view after) {
    if (StartsDrive(after) && (after.size() == 2 || after[2] == u'\\')) {
      parsed.root = PathRoot::Drive;
      parsed.drive = UpperLetter(after[0]);
      rest = after.substr(2);
      return true;
    }
    size_t end = after.find(u'\\');
    parsed.root = PathRoot::Device;
    parsed.device = std::u16string(after.substr(0, end));
    rest = end == std::u16string_view::npos ? std::u16string_view() : after.substr(end);
    return !parsed.device.empty();
  };
  auto parseUnc = [&](std::u16string_view after) {
    auto parts = SplitComponents(after);
    if (parts.empty())
      return false;
    parsed.root = PathRoot::Unc;
    parsed.server = std::u16string(parts[0]);
    size_t consumed = after.find(parts[0]) + parts[0].size();
    if (parts.size() > 1) {
      parsed.share = std::u16string(parts[1]);
      consumed = after.find(parts[1], consumed) + parts[1].size();
    }
    rest = after.substr(consumed);
    return true;
  };
  if (text.starts_with(u"\\\\?\\")) {
    std::u16string_view after = text.substr(4);
    if (StartsWithAsciiNoCase(after, u"UNC\\")) {
      if (!parseUnc(after.substr(4)))
        return false;
    } else if (!parseDriveOrDevice(after)) {
      return false;
    }
  } else if (text.starts_with(u"\\\\.\\")) {
    if (!parseDriveOrDevice(text.substr(4)))
      return false;
  } else if (text.starts_with(u"\\\\")) {
    if (!parseUnc(text.substr(2)))
      return false;
  } else if (StartsDrive(text) && (text.size() == 2 || text[2] == u'\\')) {
    parsed.root = PathRoot::Drive;
    parsed.drive = UpperLetter(text[0]);
    rest = text.substr(2);
  } else {
    return false;
  }
  AddComponents(rest, normalise, parsed);
  return true;
}

std::u16string Backslashed(std::u16string_view path) {
  std::u16string text(path);
  for (auto& c : text)
    if (c == u'/')
      c = u'\\';
  return text;
}

} // namespace

bool IsPathSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

PathRoot ClassifyPath(std::u16string_view path) {
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    if (path.size() >= 4 && (path[2] == u'.' || path[2] == u'?') && IsPathSeparator(path[3])) {
      std::u16string_view after = path.substr(4);
      if (StartsDrive(after) && (after.size() == 2 || IsPathSeparator(after[2])))
        return PathRoot::Drive;
      if (path[2] == u'?' && StartsWithAsciiNoCase(after, u"UNC") && after.size() > 3 &&
          IsPathSeparator(after[3]))
        return PathRoot::Unc;
      return PathRoot::Device;
    }
    return PathRoot::Unc;
  }
  if (!path.empty() && IsPathSeparator(path[0]))
    return PathRoot::Rooted;
  if (StartsDrive(path))
    return path.size() > 2 && IsPathSeparator(path[2]) ? PathRoot::Drive
           : path.size() == 2                          ? PathRoot::Drive
                                                       : PathRoot::DriveRelative;
  return PathRoot::Relative;
}

bool IsExtendedPath(std::u16string_view path) {
  return path.starts_with(u"\\\\?\\");
}

bool GetFullWindowsPath(std::u16string_view path, std::u16string_view currentFolder,
                        std::u16string& full) {
  if (path.empty())
    return false;
  if (IsExtendedPath(path)) {
    full = std::u16string(path);
    return true;
  }
  std::u16string text = Backslashed(path);
  std::u16string current = Backslashed(currentFolder);
  std::u16string combined;
  switch (ClassifyPath(text)) {
  case PathRoot::Drive:
  case PathRoot::Unc:
  case PathRoot::Device:
    combined = text;
    break;
  case PathRoot::DriveRelative:
    if (StartsDrive(current) && UpperLetter(current[0]) == UpperLetter(text[0]))
      combined = current + u"\\" + text.substr(2);
    else
      combined = text.substr(0, 2) + u"\\" + text.substr(2);
    break;
  case PathRoot::Rooted: {
    WindowsPath cwd;
    if (!ParseBackslashed(current, true, cwd))
      return false;
    WindowsPath root = cwd;
    root.components.clear();
    root.trailingSeparator = false;
    combined = FormatWindowsPath(root) + text;
    break;
  }
  case PathRoot::Relative:
    combined = current + u"\\" + text;
    break;
  }
  WindowsPath parsed;
  if (!ParseBackslashed(combined, true, parsed))
    return false;
  full = FormatWindowsPath(parsed);
  return true;
}

bool ParseFullPath(std::u16string_view full, WindowsPath& parsed) {
  if (IsExtendedPath(full))
    return ParseBackslashed(full, false, parsed);
  return ParseBackslashed(Backslashed(full), true, parsed);
}

std::u16string FormatWindowsPath(const WindowsPath& path) {
  std::u16string text;
  switch (path.root) {
  case PathRoot::Drive:
    text = std::u16string(1, path.drive) + u":";
    break;
  case PathRoot::Unc:
    text = u"\\\\" + path.server;
    if (!path.share.empty())
      text += u"\\" + path.share;
    break;
  case PathRoot::Device:
    text = u"\\\\.\\" + path.device;
    break;
  default:
    break;
  }
  for (const auto& component : path.components)
    text += u"\\" + component;
  if (path.root == PathRoot::Drive && path.components.empty())
    text += u"\\";
  else if (path.trailingSeparator)
    text += u"\\";
  return text;
}

bool IsValidNameComponent(std::u16string_view name) {
  if (name == u"." || name == u"..")
    return false;
  for (char16_t c : name)
    if (c < 32 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' ||
        c == u'*' || c == u'/')
      return false;
  return true;
}

} // namespace platform
