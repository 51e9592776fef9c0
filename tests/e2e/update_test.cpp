// Updates of older demo builds (4.50, and 3.60 with the names of version 3) installed by their
// own setup in a fresh emulated machine: a silent run of KOVA-Setup.exe over the old copy and
// an update driven in this process through TSetup and Start. Checked from the outside: the
// backup archive (read by Python's zipfile and by unzip), the files kept and removed, the
// carried-over profile, the configuration, registrations, shortcuts, and the machine's logs.
// The runs that must stop (a file held open for writing, a backup over 2 GiB, a profile that
// cannot be copied) leave every old file in place.
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "core/setup_resources.h"
#include "platform/errors.h"
#include "platform/host/host_config.h"
#include "platform/host/machine_log.h"
#include "platform/host/path_mapping.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "product/product_info_kova.h"
#include "support/elevator_calls.h"
#include "support/machine_logs.h"
#include "support/temp_machine.h"
#include "tools/run_tool.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using test_support::MachineLog;

using test_support::ElevatorCalls;

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Every file below folder, as paths relative to it with "/", sorted.
std::set<std::string> Tree(const fs::path& folder) {
  std::set<std::string> files;
  if (!fs::exists(folder))
    return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files.insert(fs::relative(entry.path(), folder).generic_string());
  return files;
}

// The Linux path of a Windows path of the machine.
std::string Host(std::u16string_view windowsPath) {
  std::string path;
  EXPECT_TRUE(platform::host::MapToHostPath(windowsPath, path))
      << platform::Utf16ToUtf8(windowsPath);
  return path;
}

// The names a backup never holds: rebuilt caches and the updater, removed unarchived.
bool Archived(const std::string& relative) {
  const std::string name = Lower(fs::path(relative).filename().string());
  for (const char* skipped : {"albumarts.cache", "albumarts.db", "albumartscache.db",
                              "albumartcache.db", "updateinstaller.exe"})
    if (name == skipped)
      return false;
  return true;
}

// A program window of the product family: setup-host window, closing on request.
class WindowStandIn {
public:
  explicit WindowStandIn(const std::string& className) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const std::string tool = Env("KOVA_BIN_DIR") + "/setup-host";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execl(tool.c_str(), tool.c_str(), "window", "--class", className.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    output_ = ::fdopen(fds[0], "r");
    EXPECT_EQ(ReadLine().rfind("window " + className, 0), 0u); // the window exists
  }
  ~WindowStandIn() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_)
      ::fclose(output_);
  }
  // What it printed after its first line, once it has ended; false when it is still running.
  bool Ended(std::vector<std::string>& lines) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_)
      return false;
    pid_ = -1;
    for (std::string line = ReadLine(); !line.empty(); line = ReadLine())
      lines.push_back(line);
    return true;
  }

private:
  std::string ReadLine() {
    std::string line;
    for (int c = std::fgetc(output_); c != EOF && c != '\n'; c = std::fgetc(output_))
      line += static_cast<char>(c);
    return line;
  }
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
};

// setup-host hold: another program keeps a file open.
class HeldFile {
public:
  HeldFile(const std::string& path, const char* share, const char* access) {
    const std::string tool = Env("KOVA_BIN_DIR") + "/setup-host";
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execl(tool.c_str(), tool.c_str(), "hold", path.c_str(), "--share", share, "--access",
              access, "--seconds", "120", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // It prints "holding PATH" once the file is open.
    char c = 0;
    std::string line;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
      line += c;
    ::close(fds[0]);
    EXPECT_EQ(line.rfind("holding ", 0), 0u) << line;
  }
  ~HeldFile() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

private:
  pid_t pid_;
};

class UpdateTest : public ::testing::Test {
protected:
  static constexpr const char16_t* Dest = u"C:\\KOVA Test\\";
  static constexpr const char* DestArgument = R"(/AUTO="C:\KOVA Test\")";

  static void SetUpTestSuite() {
    work_ = fs::temp_directory_path() / ("kova-update-" + std::to_string(::getpid()));
    fs::create_directories(work_);
  }
  static void TearDownTestSuite() { fs::remove_all(work_); }

  static fs::path Demo(const std::string& version) {
    return version == "5.03" ? fs::path(KOVA_DEMO_DIR) : work_ / ("demo-" + version);
  }
  static fs::path Setup(const std::string& version) {
    return version == "5.03" ? fs::path(Env("KOVA_BIN_DIR")) / "KOVA-Setup.exe"
                             : work_ / ("KOVA-Setup-" + version + ".exe");
  }

  // Runs a setup with the Windows command line; returns the message boxes it added.
  std::vector<platform::host::MachineLogRecord> Run(const std::string& version,
                                                    const std::string& arguments) {
    const size_t before = MachineLog(platform::host::MachineLogKind::MessageBox).size();
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + machine->Root(),
                   "SETUP_HOST_CMDLINE=KOVA-Setup.exe " + arguments, "SETUP_HOST_ANSWERS="};
    options.Timeout = std::chrono::seconds(180);
    ToolResult r = RunTool(Setup(version).string(), {}, options);
    std::vector<platform::host::MachineLogRecord> boxes =
        MachineLog(platform::host::MachineLogKind::MessageBox);
    boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(before));
    // A run that ended in the error box failed, and says so to its caller.
    const bool failed = std::any_of(boxes.begin(), boxes.end(), [](const auto& box) {
      return box.fields.size() > 3 && box.fields[3] == u"Error";
    });
    EXPECT_EQ(r.ExitCode, failed ? 1 : 0) << r.Err;
    return boxes;
  }

  // Installs an older build silently, as its own setup does, with the user's profile of that
  // version beside it.
  // An older build's setup, made from the demo generator as KOVA-Setup.exe is (once per test
  // program).
  static void BuildOld(const std::string& version) {
    if (fs::exists(Setup(version)))
      return;
    const std::string bin = Env("KOVA_BIN_DIR");
    ToolResult made =
        RunTool("/usr/bin/python3", {KOVA_MAKE_DEMO, Demo(version).string(), "--version", version,
                                     "--elevator", bin + "/Elevator.exe"});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    ToolResult built = RunTool(bin + "/setup-tool",
                               {"build", "--setup", (Demo(version) / "setup").string(), "--product",
                                (Demo(version) / "product").string(), "--stub", bin + "/setup-stub",
                                "--level", "0", "-o", Setup(version).string()});
    ASSERT_EQ(built.ExitCode, 0) << built.Err;
  }

  void InstallOld(const std::string& version) {
    ASSERT_NO_FATAL_FAILURE(BuildOld(version));
    EXPECT_TRUE(Run(version, std::string(DestArgument) + " /SILENT").empty());
    const fs::path profile = Host(Roaming() + (version < "4.00" ? u"KOVA3\\" : u"KOVA\\"));
    fs::create_directories(profile);
    fs::copy(Demo(version) / "profile", profile, fs::copy_options::recursive);
    if (version < "4.00") {
      // Version 3 kept its configuration under its own name.
      fs::remove(Host(Dest) + "/KOVA.ini");
      fs::copy(Demo(version) / "config" / "KOVA3.ini", Host(Dest) + "/KOVA3.ini");
    }
  }

  static std::u16string Roaming() { return zut::GetSpecialFolder(0x1A); }

  // The registration's value in the 32-bit view; empty when missing.
  static std::u16string Registered(std::u16string_view name, std::u16string_view value) {
    platform::RegKeyHolder key;
    std::u16string text;
    if (platform::RegOpenKeyEx(
            platform::HKeyLocalMachine,
            u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + std::u16string(name),
            platform::KeyRead | platform::KeyWow64_32Key, key.Ref()) == platform::ErrorSuccess)
      platform::RegReadString(key.Get(), value, text);
    return text;
  }

  // Every shortcut on the machine with its content.
  std::map<std::string, std::string> Shortcuts() const {
    std::map<std::string, std::string> links;
    for (const std::string& file : Tree(machine->DriveC()))
      if (Lower(fs::path(file).extension().string()) == ".lnk")
        links[file] = Read(fs::path(machine->DriveC()) / file);
    return links;
  }

  // The zip archives in the backup folder.
  std::vector<fs::path> Backups() const {
    std::vector<fs::path> zips;
    const fs::path folder = Host(std::u16string(Dest) + u"!Backup\\");
    if (fs::exists(folder))
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".zip")
          zips.push_back(entry.path());
    std::sort(zips.begin(), zips.end());
    return zips;
  }

  // The archive's names after Python's zipfile and unzip both found every entry intact.
  static std::set<std::string> CheckedEntries(const fs::path& zip) {
    ToolResult python = RunTool("/usr/bin/python3",
                                {"-c",
                                 "import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "assert z.testzip() is None\n"
                                 "for i in z.infolist():\n"
                                 "    assert i.compress_type == zipfile.ZIP_DEFLATED, i.filename\n"
                                 "    print(i.filename)\n",
                                 zip.string()});
    EXPECT_EQ(python.ExitCode, 0) << python.Err;
    ToolResult unzip = RunTool("/usr/bin/unzip", {"-tq", zip.string()});
    EXPECT_EQ(unzip.ExitCode, 0) << unzip.Out << unzip.Err;
    std::set<std::string> names;
    std::istringstream lines(python.Out);
    for (std::string line; std::getline(lines, line);)
      names.insert(line);
    return names;
  }

  // What the backup of the current state must hold: the program folder (without the backup
  // folder) and the user's profile of the installed version.
  std::set<std::string> ExpectedEntries(std::u16string_view profileFolder) const {
    std::set<std::string> names;
    for (const std::string& file : Tree(Host(Dest)))
      if (file.rfind("!Backup/", 0) != 0 && Archived(file))
        names.insert("Program/" + file);
    const std::string user = platform::host::LoadHostConfig().user;
    for (const std::string& file : Tree(Host(profileFolder)))
      if (Archived(file))
        names.insert("Profiles/" + user + "/" + file);
    return names;
  }

  std::unique_ptr<TempMachine> machine = std::make_unique<TempMachine>();
  static inline fs::path work_;
};

} // namespace

TEST_F(UpdateTest, BackupFailuresLeaveTheOldCopyWhole) {
  ASSERT_NO_FATAL_FAILURE(InstallOld("4.50"));
  const std::set<std::string> before = Tree(Host(Dest));
  const std::u16string profile = Roaming() + u"KOVA\\";
  const std::set<std::string> profileBefore = Tree(Host(profile));

  // A player file that another program writes to cannot be archived.
  {
    HeldFile held(Host(std::u16string(Dest) + u"Langs\\German.lng"), "read", "read-write");
    std::vector<platform::host::MachineLogRecord> boxes =
        Run("5.03", std::string(DestArgument) + " /SILENT");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].fields.at(0), u"Setup");
    const std::u16string& message = boxes[0].fields.at(1);
    const std::u16string start =
        u"An error occurs while backuping the \"C:\\KOVA Test\\Langs\\German.lng\" file (" +
        zut::IntToStr(static_cast<int64_t>(fs::file_size(Host(Dest) + "/Langs/German.lng"))) +
        u")\r\n";
    EXPECT_EQ(message.rfind(start, 0), 0u) << platform::Utf16ToUtf8(message);
  }
  // The partial archive is readable; nothing old went.
  ASSERT_EQ(Backups().size(), 1u);
  CheckedEntries(Backups()[0]);
  std::set<std::string> after = Tree(Host(Dest));
  std::erase_if(after, [](const std::string& f) { return f.rfind("!Backup/", 0) == 0; });
  EXPECT_EQ(after, before);
  EXPECT_EQ(Tree(Host(profile)), profileBefore);

  // Over 2 GiB (a sparse file): refused before the archive is begun.
  fs::remove_all(Host(std::u16string(Dest) + u"!Backup\\"));
  { std::ofstream big(Host(Dest) + "/Big.bin"); }
  fs::resize_file(Host(Dest) + "/Big.bin", uintmax_t{1} << 31);
  std::vector<platform::host::MachineLogRecord> boxes =
      Run("5.03", std::string(DestArgument) + " /SILENT");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].fields.at(1), u"Too many files for backup\r\n");
  EXPECT_FALSE(fs::exists(Host(std::u16string(Dest) + u"!Backup\\")));
  after = Tree(Host(Dest));
  after.erase("Big.bin");
  EXPECT_EQ(after, before);
  EXPECT_EQ(Tree(Host(profile)), profileBefore);
}

TEST_F(UpdateTest, AnOlderSetupOverNewerBackupsKeepsItsOwnArchive) {
  // Three backups made by 5.03, whose names sort after the 4.50 run's own.
  ASSERT_NO_FATAL_FAILURE(InstallOld("4.50"));
  const std::string backupFolder = Host(std::u16string(Dest) + u"!Backup\\");
  fs::create_directories(backupFolder);
  for (const char* stamp : {"2025.01.01 10-00-00", "2025.02.01 10-00-00", "2025.03.01 10-00-00"})
    std::ofstream(backupFolder + "/z Before install 5.03 [" + stamp + "].zip") << "older backup";
  fs::create_directories(Host(Dest) + "/Docs");
  std::ofstream(Host(Dest) + "/Docs/Mine.txt") << "the user's";

  EXPECT_TRUE(Run("4.50", std::string(DestArgument) + " /SILENT").empty());

  // The run's archive stays and holds the user's file, which the run removed from the folder;
  // the oldest of the others made way for it.
  EXPECT_FALSE(fs::exists(Host(Dest) + "/Docs/Mine.txt"));
  const std::vector<fs::path> backups = Backups();
  std::vector<std::string> names;
  for (const fs::path& backup : backups)
    names.push_back(backup.filename().string());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].rfind("z Before install 4.50 [", 0), 0u) << names[0];
  EXPECT_EQ(names[1], "z Before install 5.03 [2025.02.01 10-00-00].zip");
  EXPECT_EQ(names[2], "z Before install 5.03 [2025.03.01 10-00-00].zip");
  EXPECT_TRUE(CheckedEntries(backups[0]).contains("Program/Docs/Mine.txt"));
}

TEST_F(UpdateTest, SilentRunOverVersion450UpdatesItAndKeepsTheUsersFiles) {
  ASSERT_NO_FATAL_FAILURE(InstallOld("4.50"));
  const std::vector<std::u16string> elevatorCalls = ElevatorCalls();
  EXPECT_FALSE(elevatorCalls.empty()); // the 4.50 setup integrated it
  const std::map<std::string, std::string> shortcuts = Shortcuts();
  EXPECT_FALSE(shortcuts.empty());
  const std::u16string integration =
      TZUTIniFile(std::u16string(Dest) + u"KOVA.ini").ReadSectionText(u"Integration");
  // What the user added: a skin, an icon, and a plug-in that no version loads any more.
  for (const char* file : {"Skins/Mine.vsk4", "Icons/Mine.ico", "Plugins/Updater/Old.dll"}) {
    fs::create_directories(fs::path(Host(Dest) + "/" + file).parent_path());
    std::ofstream(Host(Dest) + "/" + file) << "mine";
  }
  const std::u16string profile = Roaming() + u"KOVA\\";
  const std::set<std::string> expected = ExpectedEntries(profile);
  const size_t assocBefore = MachineLog(platform::host::MachineLogKind::Association).size();

  WindowStandIn player("TKOVA2MainW");
  EXPECT_TRUE(Run("5.03", std::string(DestArgument) + " /SILENT").empty());

  // The running player was asked to close, and did.
  std::vector<std::string> closeRequests;
  ASSERT_TRUE(player.Ended(closeRequests));
  EXPECT_EQ(closeRequests.size(), 1u);
  const auto windowLog = MachineLog(platform::host::MachineLogKind::Window);
  ASSERT_EQ(windowLog.size(), 1u);
  EXPECT_EQ(windowLog[0].fields,
            (std::vector<std::u16string>{u"TKOVA2MainW", u"close", u"accepted"}));

  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(Backups()[0].filename().string().rfind("z Before install 5.03 [", 0), 0u);
  EXPECT_EQ(CheckedEntries(Backups()[0]), expected);

  const fs::path dest = Host(Dest);
  EXPECT_EQ(Read(dest / "KOVA.exe"), Read(Demo("5.03") / "product" / "KOVA.exe"));
  EXPECT_EQ(Read(dest / "Skins/Mine.vsk4"), "mine");
  EXPECT_EQ(Read(dest / "Icons/Mine.ico"), "mine");
  EXPECT_TRUE(fs::exists(dest / "Skins/Aurora.vsk4")); // the old build's skin stays
  EXPECT_FALSE(fs::exists(dest / "Plugins/Updater"));

  TZUTIniFile config(std::u16string(Dest) + u"KOVA.ini");
  EXPECT_EQ(config.ReadSectionText(u"System"),
            u"UserMode=1\r\nDefaultLang=English.lng\r\nVersion=5030\r\n");
  EXPECT_EQ(config.ReadSectionText(u"Integration"), integration);

  // The profile stays where it was, with the names of 5.03.
  const std::set<std::string> profileFiles = Tree(Host(profile));
  EXPECT_EQ(profileFiles,
            (std::set<std::string>{"AlbumArts.Custom.db", "KOVA-ContextMenu.ini", "KOVA-cat.db",
                                   "KOVA.ini", "KOVAac.ini", "KOVAate.ini"}));

  // An update leaves the integration and the shortcuts alone and refreshes the shell's cache.
  EXPECT_EQ(ElevatorCalls(), elevatorCalls);
  EXPECT_EQ(Shortcuts(), shortcuts);
  EXPECT_GT(MachineLog(platform::host::MachineLogKind::Association).size(), assocBefore);
  EXPECT_EQ(Registered(u"KOVA", u"InstallPath"), Dest);
  EXPECT_EQ(Registered(u"KOVA", u"DisplayVersion"), u"5.03.0");
}

TEST_F(UpdateTest, UpdateOfVersion3InThisProcessCarriesTheProfileOverUnderNewNames) {
  ASSERT_NO_FATAL_FAILURE(InstallOld("3.60"));
  EXPECT_EQ(Registered(u"KOVA3", u"InstallPath"), Dest);
  std::map<std::string, std::string> shortcuts = Shortcuts();
  ASSERT_FALSE(shortcuts.empty());
  for (const auto& [file, content] : shortcuts)
    EXPECT_NE(file.find("KOVA3"), std::string::npos) << file;
  const std::u16string oldProfile = Roaming() + u"KOVA3\\";
  const std::u16string newProfile = Roaming() + u"KOVA\\";

  // A profile that cannot be copied (a file where its new folder goes) stops the run before
  // anything is deleted.
  const std::set<std::string> before = Tree(Host(Dest));
  { std::ofstream(Host(Roaming()) + "/KOVA") << "in the way"; }
  std::vector<platform::host::MachineLogRecord> boxes =
      Run("5.03", std::string(DestArgument) + " /SILENT");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].fields.at(1),
            u"Cannot copy \"" + oldProfile + u"\" to \"" + newProfile + u"\"\r\n");
  std::set<std::string> after = Tree(Host(Dest));
  std::erase_if(after, [](const std::string& f) { return f.rfind("!Backup/", 0) == 0; });
  EXPECT_EQ(after, before);
  EXPECT_EQ(Shortcuts(), shortcuts);
  EXPECT_EQ(Registered(u"KOVA3", u"InstallPath"), Dest);
  fs::remove(Host(Roaming()) + "/KOVA");
  fs::remove_all(Host(std::u16string(Dest) + u"!Backup\\"));

  // The update in this process, from the demo setup's own packages.
  const std::set<std::string> expected = ExpectedEntries(oldProfile);
  std::unique_ptr<platform::ResourceImage> image =
      platform::ResourceImage::Open(u"Z:" + platform::Utf8ToUtf16(Setup("5.03").string()));
  ASSERT_TRUE(image);
  auto packages = [&image] {
    TSetupPackageStreams streams;
    const void* data = nullptr;
    uint64_t size = 0;
    EXPECT_TRUE(image->Find(u"SETUP", platform::RtRcData, data, size));
    streams.Setup = std::make_unique<TMemoryViewStream>(data, size);
    EXPECT_TRUE(image->Find(u"PRODUCT", platform::RtRcData, data, size));
    streams.Product = std::make_unique<TMemoryViewStream>(data, size);
    return streams;
  };
  const TSetupProductInfoClass* previous = ProductInfoClass;
  ProductInfoClass = &ProductInfoKOVAClass;
  {
    TSetup setup(u"KOVA-Setup.exe /AUTO=\"C:\\KOVA Test\\\" /UPDATE", packages);
    ASSERT_TRUE(setup.HasFlag(sfUpdate));
    setup.Resources().InitializeLanguages();
    setup.Start(true);
    EXPECT_EQ(setup.Errors().Text(), u"");
  }
  ProductInfoClass = previous;

  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(CheckedEntries(Backups()[0]), expected);

  // The profile is copied to the new folder and renamed; the old folder is gone.
  EXPECT_FALSE(fs::exists(Host(oldProfile)));
  EXPECT_EQ(Tree(Host(newProfile)),
            (std::set<std::string>{"AlbumArts.Custom.db", "KOVA-ContextMenu.ini", "KOVA-cat.db",
                                   "KOVA.ini", "KOVAac.ini", "KOVAate.ini"}));
  EXPECT_EQ(Read(Host(newProfile) + "/KOVA-cat.db"),
            Read(Demo("3.60") / "profile" / "KOVA3-cat.db"));

  // Version 3's program, context menu, obsolete skins, registration and shortcuts are gone;
  // its configuration lives on under the new name.
  const fs::path dest = Host(Dest);
  for (const char* gone : {"KOVA3.exe", "KOVA3.ini", "System/kova_menu32.dll",
                           "System/kova_menu64.dll", "Skins/Classic.vsk4", "Skins/Compact.vsk4"})
    EXPECT_FALSE(fs::exists(dest / gone)) << gone;
  EXPECT_TRUE(fs::exists(dest / "Skins/Aurora.vsk4"));
  EXPECT_EQ(Read(dest / "KOVA.exe"), Read(Demo("5.03") / "product" / "KOVA.exe"));
  TZUTIniFile config(std::u16string(Dest) + u"KOVA.ini");
  EXPECT_EQ(config.ReadInteger(u"System", u"Version", 0), 5030);
  EXPECT_EQ(Registered(u"KOVA3", u"InstallPath"), u"");
  EXPECT_EQ(Registered(u"KOVA", u"InstallPath"), Dest);
  // Version 3's shortcuts and context menu went with it: the new copy gets its own, as after
  // a fresh install, although the run is an update.
  const std::map<std::string, std::string> newShortcuts = Shortcuts();
  ASSERT_FALSE(newShortcuts.empty());
  for (const auto& [file, content] : newShortcuts)
    EXPECT_EQ(file.find("KOVA3"), std::string::npos) << file;
  const std::vector<std::u16string> calls = ElevatorCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_NE(calls.back().find(u"/REG=M1"), std::u16string::npos)
      << platform::Utf16ToUtf8(calls.back());
}

TEST_F(UpdateTest, SilentRunOverAVersionItCannotUpdateInstallsAfresh) {
  // 3.40 is older than any copy this setup updates: the run is a fresh install over it.
  ASSERT_NO_FATAL_FAILURE(InstallOld("3.40"));
  const std::u16string oldProfile = Roaming() + u"KOVA3\\";
  const std::set<std::string> expected = ExpectedEntries(oldProfile);
  ASSERT_FALSE(Shortcuts().empty());

  EXPECT_TRUE(Run("5.03", std::string(DestArgument) + " /SILENT").empty());

  // Everything old is archived; the old copy's program, context menu, registration and
  // shortcuts make way for the new ones.
  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(CheckedEntries(Backups()[0]), expected);
  const fs::path dest = Host(Dest);
  for (const char* gone : {"KOVA3.exe", "KOVA3.ini", "System/kova_menu32.dll",
                           "System/kova_menu64.dll", "Skins/Aurora.vsk4"})
    EXPECT_FALSE(fs::exists(dest / gone)) << gone;
  EXPECT_EQ(TZUTIniFile(std::u16string(Dest) + u"KOVA.ini").ReadInteger(u"System", u"Version", 0),
            5030);
  EXPECT_EQ(Registered(u"KOVA3", u"InstallPath"), u"");
  EXPECT_EQ(Registered(u"KOVA", u"InstallPath"), Dest);
  const std::map<std::string, std::string> shortcuts = Shortcuts();
  ASSERT_FALSE(shortcuts.empty());
  for (const auto& [file, content] : shortcuts)
    EXPECT_EQ(file.find("KOVA3"), std::string::npos) << file;
  // The new copy is integrated anew; no profile is carried over by a fresh install, so the
  // old one is only in the archive.
  EXPECT_FALSE(ElevatorCalls().empty());
  EXPECT_FALSE(fs::exists(Host(oldProfile)));
}
