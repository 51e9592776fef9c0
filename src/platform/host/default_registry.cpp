// The registry content of a new emulated machine, as a fresh Windows installation has it.
#include "platform/host/default_registry.h"

#include "platform/errors.h"
#include "platform/host/host_config.h"
#include "platform/text.h"

namespace platform::host {
namespace {

class HiveBuilder {
public:
  explicit HiveBuilder(RegistryKey& root) : root_(root), now_(RegistryNow()) {}

  RegistryKey& Key(std::u16string_view path) {
    RegistryKey* key = &root_;
    size_t start = 0;
    while (start < path.size()) {
      size_t sep = path.find(u'\\', start);
      if (sep == std::u16string_view::npos)
        sep = path.size();
      key = &key->AddSubkey(path.substr(start, sep - start), now_);
      start = sep + 1;
    }
    return *key;
  }
  void String(std::u16string_view path, std::u16string_view name, std::u16string_view value,
              uint32_t type = 1) {
    RegistryValue v{std::u16string(name), type, {}};
    for (char16_t c : value) {
      v.data.push_back(static_cast<uint8_t>(c & 0xFF));
      v.data.push_back(static_cast<uint8_t>(c >> 8));
    }
    v.data.insert(v.data.end(), {0, 0});
    Key(path).values.push_back(std::move(v));
  }
  void Expand(std::u16string_view path, std::u16string_view name, std::u16string_view value) {
    String(path, name, value, 2);
  }
  void Dword(std::u16string_view path, std::u16string_view name, uint32_t value) {
    Key(path).values.push_back(
        {std::u16string(name),
         4,
         {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)}});
  }

private:
  RegistryKey& root_;
  int64_t now_;
};

constexpr std::u16string_view ComputerName = u"DESKTOP-KOVA";

// The shell folders below a profile: the name Windows stores each under and its place.
struct ShellFolder {
  const char16_t* name;
  const char16_t* below; // relative to the profile folder
};
constexpr ShellFolder UserShellFolders[] = {
    {u"AppData", u"AppData\\Roaming"},
    {u"Local AppData", u"AppData\\Local"},
    {u"Cache", u"AppData\\Local\\Microsoft\\Windows\\INetCache"},
    {u"Cookies", u"AppData\\Local\\Microsoft\\Windows\\INetCookies"},
    {u"History", u"AppData\\Local\\Microsoft\\Windows\\History"},
    {u"Desktop", u"Desktop"},
    {u"Favorites", u"Favorites"},
    {u"Personal", u"Documents"},
    {u"My Music", u"Music"},
    {u"My Pictures", u"Pictures"},
    {u"My Video", u"Videos"},
    {u"{374DE290-123F-4565-9164-39C4925E467B}", u"Downloads"},
    {u"NetHood", u"AppData\\Roaming\\Microsoft\\Windows\\Network Shortcuts"},
    {u"PrintHood", u"AppData\\Roaming\\Microsoft\\Windows\\Printer Shortcuts"},
    {u"Recent", u"AppData\\Roaming\\Microsoft\\Windows\\Recent"},
    {u"SendTo", u"AppData\\Roaming\\Microsoft\\Windows\\SendTo"},
    {u"Start Menu", u"AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
    {u"Programs", u"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    {u"Startup", u"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    {u"Templates", u"AppData\\Roaming\\Microsoft\\Windows\\Templates"},
};

// "Shell Folders" holds the resolved paths, "User Shell Folders" the same with %USERPROFILE%.
void AddShellFolders(HiveBuilder& b, std::u16string_view profile) {
  const std::u16string explorer = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
  for (const auto& f : UserShellFolders) {
    b.String(explorer + u"Shell Folders", f.name, std::u16string(profile) + u"\\" + f.below);
    b.Expand(explorer + u"User Shell Folders", f.name,
             std::u16string(u"%USERPROFILE%\\") + f.below);
  }
}

void AddPersonalize(HiveBuilder& b, bool dark) {
  const std::u16string_view key =
      u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  b.Dword(key, u"AppsUseLightTheme", dark ? 0 : 1);
  b.Dword(key, u"SystemUsesLightTheme", dark ? 0 : 1);
}

// What Windows reports about itself, for the host.ini version. Windows 11 still names itself
// "Windows 10" in ProductName; programs tell it by the build number.
void AddCurrentVersion(HiveBuilder& b, std::u16string_view software, const HostConfig& config) {
  std::u16string key = std::u16string(software) + u"\\Microsoft\\Windows NT\\CurrentVersion";
  std::u16string product = config.windows == 7   ? u"Windows 7 Professional"
                           : config.windows == 8 ? u"Windows 8 Pro"
                                                 : u"Windows 10 Pro";
  std::u16string version = config.windows == 7 ? u"6.1" : config.windows == 8 ? u"6.2" : u"6.3";
  std::u16string build = Utf8ToUtf16(std::to_string(config.build));
  b.String(key, u"ProductName", product);
  b.String(key, u"CurrentVersion", version);
  b.String(key, u"CurrentBuild", build);
  b.String(key, u"CurrentBuildNumber", build);
  if (config.windows >= 10) {
    b.Dword(key, u"CurrentMajorVersionNumber", 10);
    b.Dword(key, u"CurrentMinorVersionNumber", 0);
  }
  b.String(key, u"EditionID", u"Professional");
  b.String(key, u"InstallationType", u"Client");
  b.String(key, u"RegisteredOwner", Utf8ToUtf16(config.user));
  b.String(key, u"SystemRoot", u"C:\\Windows");
  b.String(key, u"PathName", u"C:\\Windows");
}

// The program folders as the 64-bit (`wow64` false) or the 32-bit view holds them.
void AddWindowsCurrentVersion(HiveBuilder& b, std::u16string_view software, bool wow64) {
  std::u16string key = std::u16string(software) + u"\\Microsoft\\Windows\\CurrentVersion";
  b.String(key, u"ProgramFilesDir", wow64 ? u"C:\\Program Files (x86)" : u"C:\\Program Files");
  b.String(key, u"CommonFilesDir",
           wow64 ? u"C:\\Program Files (x86)\\Common Files" : u"C:\\Program Files\\Common Files");
  b.String(key, u"ProgramFilesDir (x86)", u"C:\\Program Files (x86)");
  b.String(key, u"CommonFilesDir (x86)", u"C:\\Program Files (x86)\\Common Files");
  b.String(key, u"ProgramW6432Dir", u"C:\\Program Files");
  b.String(key, u"CommonW6432Dir", u"C:\\Program Files\\Common Files");
  b.Expand(key, u"ProgramFilesPath", u"%ProgramFiles%");
  b.Key(key + u"\\Uninstall");
  // The all-users folders.
  const std::u16string explorer = key + u"\\Explorer\\";
  struct Common {
    const char16_t* name;
    const char16_t* path;
    const char16_t* unexpanded;
  };
  static constexpr Common common[] = {
      {u"Common AppData", u"C:\\ProgramData", u"%ProgramData%"},
      {u"Common Desktop", u"C:\\Users\\Public\\Desktop", u"%PUBLIC%\\Desktop"},
      {u"Common Documents", u"C:\\Users\\Public\\Documents", u"%PUBLIC%\\Documents"},
      {u"Common Start Menu", u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu",
       u"%ProgramData%\\Microsoft\\Windows\\Start Menu"},
      {u"Common Programs", u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
       u"%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs"},
      {u"Common Startup", u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
       u"%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
  };
  for (const auto& c : common) {
    b.String(explorer + u"Shell Folders", c.name, c.path);
    b.Expand(explorer + u"User Shell Folders", c.name, c.unexpanded);
  }
}

void BuildSystem(HiveBuilder& b) {
  HostConfig config = LoadHostConfig();
  std::u16string user = Utf8ToUtf16(config.user);
  AddCurrentVersion(b, u"Software", config);
  AddCurrentVersion(b, u"Software\\Wow6432Node", config);
  AddWindowsCurrentVersion(b, u"Software", false);
  AddWindowsCurrentVersion(b, u"Software\\Wow6432Node", true);
  b.Key(u"Software\\Classes");

  const std::u16string profiles = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
  b.Expand(profiles, u"Default", u"%SystemDrive%\\Users\\Default");
  b.Expand(profiles, u"ProfilesDirectory", u"%SystemDrive%\\Users");
  b.Expand(profiles, u"ProgramData", u"%SystemDrive%\\ProgramData");
  b.Expand(profiles, u"Public", u"%SystemDrive%\\Users\\Public");
  struct Profile {
    std::u16string sid;
    std::u16string path;
    uint32_t flags;
  };
  const Profile list[] = {
      {u"S-1-5-18", u"%systemroot%\\system32\\config\\systemprofile", 12},
      {u"S-1-5-19", u"%systemroot%\\ServiceProfiles\\LocalService", 0},
      {u"S-1-5-20", u"%systemroot%\\ServiceProfiles\\NetworkService", 0},
      {CurrentUserSid(), u"C:\\Users\\" + user, 0},
  };
  for (const auto& p : list) {
    b.Expand(profiles + u"\\" + p.sid, u"ProfileImagePath", p.path);
    b.Dword(profiles + u"\\" + p.sid, u"Flags", p.flags);
    b.Dword(profiles + u"\\" + p.sid, u"State", 0);
  }

  const std::u16string control = u"System\\CurrentControlSet\\Control";
  b.String(control + u"\\ComputerName\\ComputerName", u"ComputerName", ComputerName);
  const std::u16string environment = control + u"\\Session Manager\\Environment";
  b.Expand(environment, u"ComSpec", u"%SystemRoot%\\system32\\cmd.exe");
  b.String(environment, u"NUMBER_OF_PROCESSORS", u"2");
  b.String(environment, u"OS", u"Windows_NT");
  b.Expand(environment, u"Path",
           u"%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\System32\\Wbem;"
           u"%SYSTEMROOT%\\System32\\WindowsPowerShell\\v1.0\\");
  b.String(environment, u"PATHEXT", u".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC");
  b.String(environment, u"PROCESSOR_ARCHITECTURE", u"AMD64");
  b.Expand(environment, u"TEMP", u"%SystemRoot%\\TEMP");
  b.Expand(environment, u"TMP", u"%SystemRoot%\\TEMP");
  b.String(environment, u"USERNAME", u"SYSTEM");
  b.Expand(environment, u"windir", u"%SystemRoot%");
}

void BuildUser(HiveBuilder& b) {
  HostConfig config = LoadHostConfig();
  std::u16string user = Utf8ToUtf16(config.user);
  std::u16string profile = u"C:\\Users\\" + user;
  AddShellFolders(b, profile);
  AddPersonalize(b, config.dark);
  b.Expand(u"Environment", u"Path", u"%USERPROFILE%\\AppData\\Local\\Microsoft\\WindowsApps;");
  b.Expand(u"Environment", u"TEMP", u"%USERPROFILE%\\AppData\\Local\\Temp");
  b.Expand(u"Environment", u"TMP", u"%USERPROFILE%\\AppData\\Local\\Temp");
  const std::u16string_view volatileEnv = u"Volatile Environment";
  b.String(volatileEnv, u"APPDATA", profile + u"\\AppData\\Roaming");
  b.String(volatileEnv, u"HOMEDRIVE", u"C:");
  b.String(volatileEnv, u"HOMEPATH", u"\\Users\\" + user);
  b.String(volatileEnv, u"LOCALAPPDATA", profile + u"\\AppData\\Local");
  b.String(volatileEnv, u"LOGONSERVER", u"\\\\" + std::u16string(ComputerName));
  b.String(volatileEnv, u"USERDOMAIN", ComputerName);
  b.String(volatileEnv, u"USERNAME", user);
  b.String(volatileEnv, u"USERPROFILE", profile);
  b.Key(u"Software\\Classes");
}

// HKU\.DEFAULT is the profile of the system account; its folders name %USERPROFILE%, which is
// how other users' folders are found while their own hives are not loaded.
void BuildUserDefault(HiveBuilder& b) {
  AddShellFolders(b, u"C:\\Windows\\system32\\config\\systemprofile");
  AddPersonalize(b, false);
  b.Expand(u"Environment", u"TEMP", u"%USERPROFILE%\\AppData\\Local\\Temp");
  b.Expand(u"Environment", u"TMP", u"%USERPROFILE%\\AppData\\Local\\Temp");
}

} // namespace

void BuildDefaultHive(Hive hive, RegistryKey& root) {
  HiveBuilder builder(root);
  switch (hive) {
  case Hive::System:
    BuildSystem(builder);
    break;
  case Hive::User:
    BuildUser(builder);
    break;
  case Hive::UserDefault:
    BuildUserDefault(builder);
    break;
  }
}

bool EnsureDefaultRegistry() {
  for (Hive hive : {Hive::System, Hive::User, Hive::UserDefault}) {
    uint32_t rc = EnsureHive(hive);
    if (rc != ErrorSuccess) {
      SetLastError(rc);
      return false;
    }
  }
  return true;
}

} // namespace platform::host
