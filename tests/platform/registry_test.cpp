#include "machine_fixture.h"
#include "platform/errors.h"
#include "platform/host/default_registry.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"

#include <thread>

using namespace platform;

namespace {

// An open key that closes itself.
struct Key {
  HKey handle{};
  ~Key() {
    if (handle != HKey{})
      RegCloseKey(handle);
  }
};

uint32_t Create(HKey root, std::u16string_view path, Key& key, uint32_t access = KeyAllAccess) {
  return RegCreateKeyEx(root, path, access, key.handle);
}

bool Exists(HKey root, std::u16string_view path, uint32_t view) {
  Key key;
  return RegOpenKeyEx(root, path, KeyRead | view, key.handle) == ErrorSuccess;
}

std::u16string ReadString(HKey root, std::u16string_view path, std::u16string_view name,
                          uint32_t view = 0) {
  Key key;
  std::u16string value;
  if (RegOpenKeyEx(root, path, KeyRead | view, key.handle) != ErrorSuccess ||
      RegReadString(key.handle, name, value) != ErrorSuccess)
    return u"<missing>";
  return value;
}

} // namespace

using Registry = TempMachine;

TEST_F(Registry, ValuesAreStoredQueriedAndDeleted) {
  Key key;
  bool created = false;
  ASSERT_EQ(RegCreateKeyEx(HKeyCurrentUser, u"Software\\KOVA\\Test\\", KeyAllAccess, key.handle,
                           &created),
            ErrorSuccess);
  EXPECT_TRUE(created);
  ASSERT_EQ(RegWriteString(key.handle, u"Name", u"Wert ä"), ErrorSuccess);
  ASSERT_EQ(RegWriteDword(key.handle, u"Count", 7), ErrorSuccess);

  // Windows' buffer protocol: size only, too small, exact.
  uint32_t type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(key.handle, u"NAME", &type, nullptr, &size), ErrorSuccess);
  EXPECT_EQ(type, RegSz);
  EXPECT_EQ(size, 14u); // six characters and the NUL
  uint8_t small[4];
  size = sizeof(small);
  EXPECT_EQ(RegQueryValueEx(key.handle, u"Name", &type, small, &size), ErrorMoreData);
  EXPECT_EQ(size, 14u);
  uint32_t count = 0;
  EXPECT_EQ(RegReadDword(key.handle, u"Count", count), ErrorSuccess);
  EXPECT_EQ(count, 7u);
  std::u16string text;
  EXPECT_EQ(RegReadString(key.handle, u"Count", text), ErrorUnsupportedType);
  EXPECT_EQ(RegReadString(key.handle, u"Missing", text), ErrorFileNotFound);
  EXPECT_EQ(RegReadString(key.handle, u"", text), ErrorFileNotFound); // no default value yet

  // Another handle, opened later, sees the values; a read-only one may not write.
  Key reader;
  ASSERT_EQ(RegOpenKeyEx(HKeyCurrentUser, u"software\\kova\\TEST", KeyRead, reader.handle),
            ErrorSuccess);
  EXPECT_EQ(RegReadString(reader.handle, u"name", text), ErrorSuccess);
  EXPECT_EQ(text, u"Wert ä");
  EXPECT_EQ(RegWriteDword(reader.handle, u"Count", 8), ErrorAccessDenied);

  EXPECT_EQ(RegDeleteValue(key.handle, u"Count"), ErrorSuccess);
  EXPECT_EQ(RegDeleteValue(key.handle, u"Count"), ErrorFileNotFound);
  EXPECT_EQ(RegReadDword(reader.handle, u"Count", count), ErrorFileNotFound);

  Key missing;
  EXPECT_EQ(RegOpenKeyEx(HKeyCurrentUser, u"Software\\Nope", KeyRead, missing.handle),
            ErrorFileNotFound);
  EXPECT_EQ(RegOpenKeyEx(HKeyCurrentUser, u"\\Software", KeyRead, missing.handle),
            ErrorBadPathname);
  EXPECT_EQ(RegOpenKeyEx(HKeyCurrentUser, u"Software", KeyRead | KeyWow64_32Key | KeyWow64_64Key,
                         missing.handle),
            ErrorInvalidParameter);
  EXPECT_EQ(RegQueryValueEx(HKey{0x1234567}, u"x", nullptr, nullptr, &size), ErrorInvalidHandle);
}

TEST_F(Registry, ThirtyTwoBitViewOfSoftwareIsWow6432Node) {
  Key key;
  ASSERT_EQ(Create(HKeyLocalMachine, u"Software\\KOVA", key), ErrorSuccess); // default view
  EXPECT_TRUE(Exists(HKeyLocalMachine, u"Software\\Wow6432Node\\KOVA", KeyWow64_64Key));
  EXPECT_FALSE(Exists(HKeyLocalMachine, u"Software\\KOVA", KeyWow64_64Key));
  EXPECT_TRUE(Exists(HKeyLocalMachine, u"Software\\KOVA", KeyWow64_32Key));
  // Naming Wow6432Node in the 32-bit view reaches the same key, not Wow6432Node\Wow6432Node.
  EXPECT_TRUE(Exists(HKeyLocalMachine, u"Software\\Wow6432Node\\KOVA", 0));

  // Subkeys opened through a handle follow its view.
  Key software64;
  ASSERT_EQ(
      RegOpenKeyEx(HKeyLocalMachine, u"Software", KeyRead | KeyWow64_64Key, software64.handle),
      ErrorSuccess);
  EXPECT_FALSE(Exists(software64.handle, u"KOVA", 0));
  EXPECT_TRUE(Exists(software64.handle, u"KOVA", KeyWow64_32Key));

  // Shared keys are one key in both views; HKCR\CLSID has a 32-bit copy, file types do not.
  const std::u16string profiles = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
  EXPECT_EQ(ReadString(HKeyLocalMachine, profiles, u"Public", KeyWow64_32Key),
            ReadString(HKeyLocalMachine, profiles, u"Public", KeyWow64_64Key));
  Key clsid, type;
  ASSERT_EQ(Create(HKeyClassesRoot, u"CLSID\\{1}", clsid), ErrorSuccess);
  ASSERT_EQ(Create(HKeyClassesRoot, u".kova", type), ErrorSuccess);
  EXPECT_TRUE(
      Exists(HKeyLocalMachine, u"Software\\Classes\\Wow6432Node\\CLSID\\{1}", KeyWow64_64Key));
  EXPECT_TRUE(Exists(HKeyLocalMachine, u"Software\\Classes\\.kova", KeyWow64_64Key));

  // The 32-bit view lists the shared keys too.
  Key currentVersion32;
  ASSERT_EQ(RegOpenKeyEx(HKeyLocalMachine, u"Software\\Microsoft\\Windows NT\\CurrentVersion",
                         KeyRead, currentVersion32.handle),
            ErrorSuccess);
  std::u16string name;
  std::vector<std::u16string> names;
  for (uint32_t i = 0; RegEnumKeyEx(currentVersion32.handle, i, name) == ErrorSuccess; ++i)
    names.push_back(name);
  EXPECT_EQ(names, std::vector<std::u16string>{u"ProfileList"});
  EXPECT_TRUE(Exists(currentVersion32.handle, u"ProfileList\\S-1-5-18", 0));

  // Both views carry their own program folders, as on 64-bit Windows.
  const std::u16string currentVersion = u"Software\\Microsoft\\Windows\\CurrentVersion";
  EXPECT_EQ(ReadString(HKeyLocalMachine, currentVersion, u"ProgramFilesDir"),
            u"C:\\Program Files (x86)");
  EXPECT_EQ(ReadString(HKeyLocalMachine, currentVersion, u"ProgramFilesDir", KeyWow64_64Key),
            u"C:\\Program Files");
}

TEST_F(Registry, EnumerationOrder) {
  Key key;
  ASSERT_EQ(Create(HKeyCurrentUser, u"Software\\Order", key), ErrorSuccess);
  for (auto name : {u"beta", u"Alpha", u"gamma", u"Beta2"}) {
    Key sub;
    ASSERT_EQ(Create(key.handle, name, sub), ErrorSuccess);
  }
  for (auto name : {u"z", u"A", u"m"})
    ASSERT_EQ(RegWriteString(key.handle, name, u"x"), ErrorSuccess);
  ASSERT_EQ(RegWriteString(key.handle, u"a", u"again"), ErrorSuccess); // keeps its place

  std::vector<std::u16string> subkeys, values;
  std::u16string name;
  uint32_t i = 0, rc;
  while ((rc = RegEnumKeyEx(key.handle, i++, name)) == ErrorSuccess)
    subkeys.push_back(name);
  EXPECT_EQ(rc, ErrorNoMoreItems);
  i = 0;
  while ((rc = RegEnumValue(key.handle, i++, name)) == ErrorSuccess)
    values.push_back(name);
  EXPECT_EQ(rc, ErrorNoMoreItems);
  EXPECT_EQ(subkeys, (std::vector<std::u16string>{u"Alpha", u"beta", u"Beta2", u"gamma"}));
  EXPECT_EQ(values, (std::vector<std::u16string>{u"z", u"A", u"m"}));
  // The capacity counts the NUL, as Windows' buffers do.
  EXPECT_EQ(RegEnumKeyEx(key.handle, 0, name, 5), ErrorMoreData);
  EXPECT_EQ(RegEnumKeyEx(key.handle, 0, name, 6), ErrorSuccess);

  RegKeyInfo info;
  ASSERT_EQ(RegQueryInfoKey(key.handle, info), ErrorSuccess);
  EXPECT_EQ(info.subKeys, 4u);
  EXPECT_EQ(info.values, 3u);
  EXPECT_EQ(info.maxSubKeyLength, 5u);
  EXPECT_EQ(info.maxValueLength, 12u); // "again" and its NUL

  // HKEY_USERS lists the default profile and the user.
  std::vector<std::u16string> users;
  for (i = 0; RegEnumKeyEx(HKeyUsers, i, name) == ErrorSuccess; ++i)
    users.push_back(name);
  EXPECT_EQ(users, (std::vector<std::u16string>{u".DEFAULT", host::CurrentUserSid()}));
}

TEST_F(Registry, DeletingKeysAndTrees) {
  Key key;
  ASSERT_EQ(Create(HKeyLocalMachine, u"Software\\KOVA\\A\\B", key), ErrorSuccess);
  ASSERT_EQ(RegWriteString(key.handle, u"v", u"x"), ErrorSuccess);
  EXPECT_EQ(RegDeleteKeyEx(HKeyLocalMachine, u"Software\\KOVA\\A"), ErrorAccessDenied);
  EXPECT_EQ(RegDeleteKeyEx(HKeyLocalMachine, u"Software\\KOVA\\A\\B", KeyWow64_64Key),
            ErrorFileNotFound); // it lives in the 32-bit view
  EXPECT_EQ(RegDeleteKeyEx(HKeyLocalMachine, u"Software\\KOVA\\A\\B"), ErrorSuccess);
  EXPECT_EQ(RegWriteString(key.handle, u"v", u"y"), ErrorKeyDeleted);

  Key tree;
  ASSERT_EQ(Create(HKeyLocalMachine, u"Software\\KOVA\\A\\B\\C", tree), ErrorSuccess);
  EXPECT_EQ(RegDeleteTree(HKeyLocalMachine, u"Software\\KOVA"), ErrorSuccess);
  EXPECT_FALSE(Exists(HKeyLocalMachine, u"Software\\KOVA", 0));
  EXPECT_EQ(RegDeleteTree(HKeyLocalMachine, u"Software\\KOVA"), ErrorFileNotFound);
  EXPECT_TRUE(Exists(HKeyLocalMachine, u"Software\\Microsoft", 0)); // neighbours stay

  // An empty subkey clears the key but keeps it.
  Key parent, child;
  ASSERT_EQ(Create(HKeyCurrentUser, u"Software\\Clear", parent), ErrorSuccess);
  ASSERT_EQ(Create(parent.handle, u"Child", child), ErrorSuccess);
  ASSERT_EQ(RegWriteDword(parent.handle, u"v", 1), ErrorSuccess);
  EXPECT_EQ(RegDeleteTree(parent.handle, u""), ErrorSuccess);
  RegKeyInfo info;
  ASSERT_EQ(RegQueryInfoKey(parent.handle, info), ErrorSuccess);
  EXPECT_EQ(info.subKeys + info.values, 0u);

  // The machine's own structure cannot go.
  EXPECT_EQ(RegDeleteTree(HKeyLocalMachine, u"Software"), ErrorAccessDenied);
  EXPECT_EQ(RegDeleteTree(HKeyUsers, u".DEFAULT"), ErrorAccessDenied);
  Key top;
  EXPECT_EQ(Create(HKeyLocalMachine, u"NewHive\\X", top), ErrorAccessDenied);
}

TEST_F(Registry, StoredInWineFilesAndSeenAcrossProcesses) {
  Key key;
  ASSERT_EQ(Create(HKeyCurrentUser, u"Software\\KOVA", key), ErrorSuccess);
  ASSERT_EQ(RegWriteString(key.handle, u"Path", u"C:\\Program Files\\KOVA\\"), ErrorSuccess);
  EXPECT_NE(ReadFile("user.reg").find("[Software\\\\KOVA]"), std::string::npos);
  EXPECT_NE(ReadFile("user.reg").find("\"Path\"=\"C:\\\\Program Files\\\\KOVA\\\\\""),
            std::string::npos);

  // Another process changes the value; this one sees the change through its open handle.
  std::string out;
  ASSERT_EQ(SetupHost("reg set 'HKCU\\Software\\KOVA' Path REG_SZ 'D:\\KOVA'", &out), 0) << out;
  std::u16string value;
  EXPECT_EQ(RegReadString(key.handle, u"Path", value), ErrorSuccess);
  EXPECT_EQ(value, u"D:\\KOVA");
  ASSERT_EQ(SetupHost("reg query 'HKCU\\Software\\KOVA'", &out), 0);
  EXPECT_EQ(out, "\nHKEY_CURRENT_USER\\Software\\KOVA\n    Path    REG_SZ    D:\\KOVA\n\n");
  EXPECT_EQ(SetupHost("reg query 'HKCU\\Software\\KOVA' Other", &out), 1);
  EXPECT_EQ(out, "ERROR: The system was unable to find the specified registry key or value.\n");
}

TEST_F(Registry, ConcurrentWritersLoseNothing) {
  // Two processes and a thread of this one write at once; every write must be in the file.
  const int perWriter = 25;
  auto loop = [&](const std::string& prefix) {
    return "sh -c 'for i in $(seq 1 " + std::to_string(perWriter) + "); do \"$0\" reg set " +
           "\"HKLM\\Software\\Race\" " + prefix + "$i REG_DWORD $i || exit 1; done' ";
  };
  const char* bin = std::getenv("KOVA_BIN_DIR");
  std::string setupHost = std::string(bin ? bin : ".") + "/setup-host";
  std::string command = "(" + loop("p") + setupHost + " & " + loop("q") + setupHost + " & wait) >" +
                        root + "/.race 2>&1";
  std::thread local([&] {
    for (int i = 1; i <= perWriter; ++i) {
      Key key;
      ASSERT_EQ(RegCreateKeyEx(HKeyLocalMachine, u"Software\\Race", KeyAllAccess | KeyWow64_64Key,
                               key.handle),
                ErrorSuccess);
      ASSERT_EQ(RegWriteDword(key.handle,
                              u"t" + std::u16string(1, u'a' + i % 26) +
                                  static_cast<char16_t>(u'0' + i / 26),
                              static_cast<uint32_t>(i)),
                ErrorSuccess);
    }
  });
  int rc = std::system(command.c_str());
  local.join();
  ASSERT_EQ(rc, 0) << ReadFile(".race");
  Key key;
  ASSERT_EQ(RegOpenKeyEx(HKeyLocalMachine, u"Software\\Race", KeyRead | KeyWow64_64Key, key.handle),
            ErrorSuccess);
  RegKeyInfo info;
  ASSERT_EQ(RegQueryInfoKey(key.handle, info), ErrorSuccess);
  EXPECT_EQ(info.values, 3u * perWriter);
  uint32_t value = 0;
  EXPECT_EQ(RegReadDword(key.handle, u"q25", value), ErrorSuccess);
  EXPECT_EQ(value, 25u);
}

TEST_F(Registry, DamagedFileIsReportedAndLeftAlone) {
  const std::string damaged = "WINE REGISTRY Version 2\n[Software\\\\KOVA]\n\"v\"=dword:xyz\n";
  WriteFile("system.reg", damaged);
  Key key;
  EXPECT_EQ(RegOpenKeyEx(HKeyLocalMachine, u"Software", KeyRead, key.handle), ErrorRegistryCorrupt);
  EXPECT_EQ(host::LastRegistryCorruption(), root + "/system.reg:3: malformed dword");
  EXPECT_EQ(Create(HKeyLocalMachine, u"Software\\Other", key), ErrorRegistryCorrupt);
  EXPECT_FALSE(host::EnsureDefaultRegistry());
  EXPECT_EQ(GetLastError(), ErrorRegistryCorrupt);
  EXPECT_EQ(ReadFile("system.reg"), damaged);
  // The other hives still work.
  EXPECT_EQ(Create(HKeyCurrentUser, u"Software\\Fine", key), ErrorSuccess);

  std::string out;
  EXPECT_EQ(SetupHost("reg query 'HKLM\\Software'", &out), 2);
  EXPECT_EQ(out, root + "/system.reg:3: malformed dword\n");
  EXPECT_EQ(SetupHost("reg set 'HKLM\\Software\\KOVA' v REG_DWORD 1", &out), 2);
  EXPECT_EQ(ReadFile("system.reg"), damaged);
}

TEST_F(Registry, NewMachineHasWindowsDefaults) {
  WriteFile("host.ini", "[Machine]\nUser=Jürgen\nDark=1\nBuild=22631\nWindows=11\n");
  ASSERT_TRUE(host::EnsureDefaultRegistry());
  for (auto file : {"system.reg", "user.reg", "userdef.reg"})
    EXPECT_FALSE(ReadFile(file).empty()) << file;

  const std::u16string profiles = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
  EXPECT_EQ(
      ReadString(HKeyLocalMachine, profiles + u"\\" + host::CurrentUserSid(), u"ProfileImagePath"),
      u"C:\\Users\\Jürgen");
  EXPECT_TRUE(Exists(HKeyLocalMachine, profiles + u"\\S-1-5-18", 0));
  EXPECT_EQ(
      ReadString(HKeyUsers,
                 host::CurrentUserSid() +
                     u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                 u"AppData"),
      u"C:\\Users\\Jürgen\\AppData\\Roaming");
  EXPECT_EQ(ReadString(HKeyUsers,
                       u".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User "
                       u"Shell Folders",
                       u"AppData"),
            u"%USERPROFILE%\\AppData\\Roaming");
  Key personalize;
  ASSERT_EQ(RegOpenKeyEx(HKeyCurrentUser,
                         u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                         KeyRead, personalize.handle),
            ErrorSuccess);
  uint32_t light = 1;
  EXPECT_EQ(RegReadDword(personalize.handle, u"AppsUseLightTheme", light), ErrorSuccess);
  EXPECT_EQ(light, 0u);
  EXPECT_EQ(ReadString(HKeyLocalMachine, u"Software\\Microsoft\\Windows NT\\CurrentVersion",
                       u"CurrentBuild"),
            u"22631");

  // Existing files are left as they are.
  Key key;
  ASSERT_EQ(Create(HKeyCurrentUser, u"Software\\Mine", key), ErrorSuccess);
  std::string before = ReadFile("user.reg");
  ASSERT_TRUE(host::EnsureDefaultRegistry());
  EXPECT_EQ(ReadFile("user.reg"), before);
}

TEST_F(Registry, ExpandsTheMachineEnvironment) {
  WriteFile("host.ini", "[Machine]\nUser=anna\n");
  struct Case {
    std::u16string source, expected;
  } cases[] = {
      {u"%USERPROFILE%\\AppData", u"C:\\Users\\anna\\AppData"},
      {u"%userprofile%", u"C:\\Users\\anna"},
      {u"%TEMP%", u"C:\\Users\\anna\\AppData\\Local\\Temp"},
      {u"%ProgramFiles%|%ProgramW6432%|%ProgramFiles(x86)%",
       u"C:\\Program Files (x86)|C:\\Program Files|C:\\Program Files (x86)"},
      {u"%SystemRoot%\\system32", u"C:\\Windows\\system32"},
      {u"%ALLUSERSPROFILE%|%PUBLIC%", u"C:\\ProgramData|C:\\Users\\Public"},
      {u"%APPDATA%", u"C:\\Users\\anna\\AppData\\Roaming"},
      {u"%UNKNOWN%\\x", u"%UNKNOWN%\\x"},
      {u"100%", u"100%"},
      {u"%%USERNAME%", u"%%USERNAME%"},
      {u"%UNKNOWN%USERNAME%", u"%UNKNOWN%USERNAME%"},
      {u"no variables", u"no variables"},
  };
  for (const auto& c : cases) {
    std::u16string out;
    ASSERT_TRUE(ExpandEnvironmentStrings(c.source, out));
    EXPECT_EQ(out, c.expected) << std::string(c.source.begin(), c.source.end());
  }
  // A user variable overrides the system's; the user's Path extends it.
  Key env;
  ASSERT_EQ(Create(HKeyCurrentUser, u"Environment", env), ErrorSuccess);
  ASSERT_EQ(RegWriteString(env.handle, u"OS", u"Mine"), ErrorSuccess);
  std::u16string out;
  ASSERT_TRUE(ExpandEnvironmentStrings(u"%OS%|%Path%", out));
  EXPECT_EQ(out.substr(0, 20), u"Mine|C:\\Windows\\syst");
  EXPECT_NE(out.find(u";C:\\Users\\anna\\AppData\\Local\\Microsoft\\WindowsApps;"),
            std::u16string::npos);
}
