// Backup and clean-up of the previous installation before the new files are extracted.
#include "product/action_prepare.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/strings.h"
#include "ZUT/Base/zip_writer.h"
#include "core/setup.h"
#include "core/setup_errors.h"
#include "core/setup_file_list.h"
#include "core/setup_file_operations.h"
#include "core/setup_resources.h"
#include "core/setup_script.h"
#include "core/summary_builder.h"
#include "platform/file_system.h"
#include "platform/system.h"
#include "product/product_info_kova.h"
#include "product/setup_helper.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

TSetup& Setup() {
  return *SetupInstance;
}

const std::u16string& DestPath() {
  return Setup().DestPath();
}

// Files that are rebuilt by the player or replaced by every setup: removed with the rest,
// never worth archiving.
constexpr std::u16string_view NotArchived[] = {u"AlbumArts.cache", u"AlbumArts.db",
                                               u"AlbumArtsCache.db", u"AlbumArtCache.db",
                                               u"UpdateInstaller.exe"};

// Folders below DestPath that keep what users add themselves; an update leaves them alone
// (the plug-ins only from 3.60 on, whose plug-ins still load).
constexpr std::u16string_view KeptFolders[] = {u"Icons\\", u"System\\Data\\", u"System\\Encoders\\",
                                               u"Skins\\", u"libwebp.dll"};

// The newest backups that a run leaves in the backup folder, its own included.
constexpr int KeptBackups = 3;

} // namespace

const TSetupActionPrepare::ObsoleteFolder TSetupActionPrepare::ObsoletePluginFolders[9] = {
    // Replaced by the built-in services of 4.00.
    {u"Scrobbler\\", 4002},
    {u"TrayControl\\", 4002},
    {u"LyricsView\\", 4002},
    {u"RadioGuide\\", 4002},
    {u"CDRipper\\", 4002},
    // Album art moved into the player in 4.70, tags in 5.03.
    {u"AlbumArtLoader\\", 4699},
    {u"TagEditor\\", 5030},
    // Never loaded by any current version.
    {u"Updater\\", 0},
    {u"Legacy\\", 0},
};

std::u16string TSetupActionPrepare::GetBackupPath() {
  return DestPath() + u"!Backup\\";
}

std::u16string TSetupActionPrepare::GetBackupFileName() {
  const platform::LocalDateTime now = platform::GetLocalTime();
  return GetBackupPath() + u"z Before install " + ProductInfo().GetVersion() + u" [" +
         zut::Format(u"%.4d.%.2d.%.2d %.2d-%.2d-%.2d",
                     {int(now.year), int(now.month), int(now.day), int(now.hour), int(now.minute),
                      int(now.second)}) +
         u"].zip";
}

void TSetupActionPrepare::Execute() {
  Processed = 0;
  Archive.clear();
  InstalledCopy = TProductInfoKOVA::HoldsInstalledCopy(DestPath());
  TZUTStringList removal;
  Profiles.Populate();
  CreateUpdateTasks();
  BackupFiles(removal);
  if (Setup().HasFlag(sfUpdate))
    KeepUserFiles(removal);
  CollectOldBackups(removal);
  CollectObsoleteFiles(removal);
  CollectComponentFiles(removal);
  removal.RemoveDuplicates();
  RunUpdateTasks(removal);
  DeleteFiles(removal);
}

void TSetupActionPrepare::CreateUpdateTasks() {
  const bool update = Setup().HasFlag(sfUpdate);
  // The profiles are carried over first: a copy that fails ends the run while the old
  // version's context menu, registration and shortcuts are still in place.
  if (update) {
    for (int i = 0; i < Profiles.Count(); ++i)
      Tasks.push_back(std::make_unique<TSetupUpdateTaskUpdateConfigs>(Profiles.Items(i)));
  }
  if (TProductInfoKOVA::ReplacesOldIntegration()) {
    Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveShellMenu>());
    Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveUninstallInfo>());
    Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveShortcuts>());
  }
  Total = static_cast<int32_t>(Tasks.size());
}

void TSetupActionPrepare::CreateBackupFileList(TSetupFileList& files) {
  const std::u16string backupPath = GetBackupPath();
  if (Setup().HasFlag(sfPortable)) {
    files.AddFolder(DestPath(), backupPath, u"");
    return;
  }
  for (int i = 0; i < Profiles.Count(); ++i) {
    const TSetupProfileInfo& profile = Profiles.Items(i);
    files.AddFolder(profile.SourcePath, backupPath, u"Profiles\\" + profile.UserName + u"\\");
  }
  files.AddFolder(DestPath(), backupPath, u"Program\\");
}

void TSetupActionPrepare::BackupFiles(TZUTStringList& removal) {
  // A folder without an installed copy holds someone else's files (a profile, another
  // program): they are neither archived nor deleted, the new files go beside them.
  if (Setup().HasFlag(sfNoBackup) || !InstalledCopy)
    return;
  TSetupFileList files;
  CreateBackupFileList(files);
  for (int i = 0; i < files.Count(); ++i)
    removal.Add(files.Items(i).FileName);
  for (std::u16string_view name : NotArchived)
    files.RemoveByName(name);
  // Counted as archived, so that the last file archived and task run make 100 percent.
  Total += files.Count();
  SetStatus(GetCommonString(u"A1"));
  if (files.Count() == 0)
    return;
  ArchiveFiles(files);
}

void TSetupActionPrepare::CheckBackupSize(const TSetupFileList& files) {
  int64_t size = 0;
  for (int i = 0; i < files.Count(); ++i)
    size += zut::FileSize(files.Items(i).FileName);
  if (size >= BackupSizeLimit)
    throw EInstallerBackupError(u"Too many files for backup");
}

void TSetupActionPrepare::ArchiveFiles(const TSetupFileList& files) {
  // Refused before the folder or the archive exists, so that a refused backup leaves no trace.
  CheckBackupSize(files);
  ForceFolder(GetBackupPath());
  std::vector<zut::ZipSource> sources;
  sources.reserve(static_cast<size_t>(files.Count()));
  for (int i = 0; i < files.Count(); ++i)
    sources.push_back({files.Items(i).FileName, files.Items(i).ArchiveName});

  const std::u16string archive = GetBackupFileName();
  // Remembered before the archive exists: even a partial one is this run's and is kept.
  Archive = archive;
  auto writer = std::make_unique<zut::TZUTZipWriter>(archive);
  size_t next = 0; // the file being added
  try {
    writer->AddFiles(sources, [this, &next](size_t index) {
      next = index + 1;
      ++Processed;
      StepProgress();
    });
  } catch (const Exception& e) {
    // The files archived so far stay readable: the writer's destructor writes the central
    // directory of the partial archive.
    writer.reset();
    std::u16string fileName;
    int64_t fileSize = 0;
    uint32_t code = 0;
    if (const auto* failed = dynamic_cast<const zut::EZipAddError*>(&e)) {
      fileName = failed->FileName;
      fileSize = failed->Size;
      code = failed->OsErrorCode;
    } else {
      // The archive itself failed (a full disk): name the file it was taking in.
      fileName = sources.at(std::min(next, sources.size() - 1)).FileName;
      fileSize = zut::FileSize(fileName);
      if (const auto* os = dynamic_cast<const EOSError*>(&e))
        code = os->ErrorCode();
    }
    throw EInstallerBackupError(zut::Format(
        u"An error occurs while backuping the \"%s\" file (%d)\r\n%s\r\n%s",
        {fileName, static_cast<long long>(fileSize), e.Message(), zut::SysErrorMessage(code)}));
  }
  // An archive whose directory cannot be written is no backup: the run stops before the
  // files it should hold are deleted.
  try {
    writer->Close();
  } catch (const EOSError& e) {
    throw EInstallerBackupError(archive + u"\r\n" + e.Message());
  }
}

void TSetupActionPrepare::KeepUserFiles(TZUTStringList& removal) {
  if (ProductInfo().GetInstalledVersion() >= 3600)
    TSetupHelper::ExcludeFromList(removal, DestPath() + u"Plugins\\");
  for (std::u16string_view folder : KeptFolders)
    TSetupHelper::ExcludeFromList(removal, DestPath() + std::u16string(folder));
}

void TSetupActionPrepare::CollectOldBackups(TZUTStringList& removal) {
  if (!InstalledCopy)
    return;
  TZUTStringList found;
  zut::EnumFiles(GetBackupPath(), u"*.zip;", found);
  // The name puts the version before the time stamp, so name order is no age order ("5.03"
  // sorts after a newer "4.50", "10.00" before "9.90"). Ages come from the time stamps; the
  // archive this run wrote is always kept, whatever the clock said when the others were made.
  std::vector<std::pair<uint64_t, std::u16string>> others;
  bool ownKept = false;
  for (int i = 0; i < found.Count(); ++i) {
    if (!Archive.empty() && zut::SameTextLocale(found[i], Archive))
      ownKept = true;
    else
      others.emplace_back(BackupTime(found[i]), found[i]);
  }
  std::stable_sort(others.begin(), others.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const size_t kept = static_cast<size_t>(KeptBackups - (ownKept ? 1 : 0));
  for (size_t i = 0; i + kept < others.size(); ++i)
    removal.Add(others[i].second);
}

uint64_t TSetupActionPrepare::BackupTime(std::u16string_view path) {
  // "...[yyyy.MM.dd hh-mm-ss].zip"
  constexpr std::u16string_view Suffix = u"].zip";
  constexpr size_t StampLength = 19;
  const std::u16string name = zut::ExtractName(path);
  if (name.size() > StampLength + Suffix.size() && zut::EndsText(Suffix, name) &&
      name[name.size() - Suffix.size() - StampLength - 1] == u'[') {
    const std::u16string_view stamp =
        std::u16string_view(name).substr(name.size() - Suffix.size() - StampLength, StampLength);
    uint64_t time = 0;
    if (ParseBackupStamp(stamp, time))
      return time;
  }
  platform::FileAttributeData data;
  if (platform::GetFileAttributesEx(zut::ExtendedLengthPath(path), data))
    return data.lastWriteTime;
  return 0;
}

bool TSetupActionPrepare::ParseBackupStamp(std::u16string_view stamp, uint64_t& time) {
  constexpr std::u16string_view Pattern = u"dddd.dd.dd dd-dd-dd";
  if (stamp.size() != Pattern.size())
    return false;
  for (size_t i = 0; i < Pattern.size(); ++i) {
    const bool digit = stamp[i] >= u'0' && stamp[i] <= u'9';
    if (Pattern[i] == u'd' ? !digit : stamp[i] != Pattern[i])
      return false;
  }
  auto number = [&](size_t at, size_t length) {
    int value = 0;
    for (size_t i = at; i < at + length; ++i)
      value = value * 10 + (stamp[i] - u'0');
    return value;
  };
  const std::chrono::year_month_day date{std::chrono::year(number(0, 4)),
                                         std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                         std::chrono::day(static_cast<unsigned>(number(8, 2)))};
  const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  if (!date.ok() || date.year() < std::chrono::year(1601) || hour > 23 || minute > 59 ||
      second > 59)
    return false;
  // On the file times' scale (100 ns since 1601), so that archives dated by their names and
  // archives dated by their files compare. The name holds local time: against a file time it
  // is off by the time zone at most, which only matters for archives made within hours.
  constexpr std::chrono::sys_days Epoch = std::chrono::year(1601) / 1 / 1;
  const auto seconds = std::chrono::sys_seconds(std::chrono::sys_days(date)) - Epoch +
                       std::chrono::hours(hour) + std::chrono::minutes(minute) +
                       std::chrono::seconds(second);
  time = static_cast<uint64_t>(seconds.count()) * 10'000'000u;
  return true;
}

void TSetupActionPrepare::CollectObsoleteFiles(TZUTStringList& removal) {
  const std::u16string codec = zut::GetSystemFolder() + u"OptimFROG.dll";
  if (zut::FileExists(codec))
    removal.Add(codec);
  // Plug-in folders of an older version are only that inside its installed copy.
  if (!InstalledCopy)
    return;
  const int32_t installed = ProductInfo().GetInstalledVersion();
  for (const ObsoleteFolder& folder : ObsoletePluginFolders) {
    if (folder.MaxVersion == 0 || installed < folder.MaxVersion)
      FindFiles(DestPath() + u"Plugins\\" + std::u16string(folder.Name), u"", removal);
  }
}

void TSetupActionPrepare::CollectComponentFiles(TZUTStringList& removal) {
  const TSetupScriptGroup& components = Script().Components;
  for (int i = 0; i < components.Count(); ++i)
    removal.Add(Resources().ExpandPath(components.Items(i).FileName));
}

void TSetupActionPrepare::RunUpdateTasks(TZUTStringList& removal) {
  SetStatus(GetCommonString(u"A5"));
  for (const std::unique_ptr<TSetupUpdateTask>& task : Tasks) {
    ++Processed;
    task->Execute(&removal);
    StepProgress();
  }
}

void TSetupActionPrepare::DeleteFiles(const TZUTStringList& removal) {
  SetStatus(GetCommonString(u"A3"));
  TZUTStringList folders;
  for (int i = 0; i < removal.Count(); ++i) {
    ForceDelete(removal[i]);
    folders.Add(zut::ExtractFolder(removal[i]));
  }
  folders.RemoveDuplicates();
  // A folder sorts before its subfolders, so walking backwards empties children first.
  folders.Sort();
  for (int i = folders.Count() - 1; i >= 0; --i)
    TSetupHelper::RemoveFolder(folders[i], true);
}

void TSetupActionPrepare::StepProgress() {
  if (Total > 0)
    SetProgress(static_cast<int32_t>((int64_t{Processed} * 200 + Total) / (int64_t{Total} * 2)));
}

void TSetupActionPrepare::BuildSummary(TSetupSummaryBuilder& builder) {
  TSetup& setup = Setup();
  builder.AddHeading(u"PageSetup", u"LB1");
  builder.AddLine(setup.DestPath());
  builder.AddHeading(u"PageSetup", u"Title");
  if (setup.HasFlag(sfUpdate))
    builder.AddLine(u"PageSetup", u"CB1");
  else if (setup.HasFlag(sfPortable))
    builder.AddLine(u"PageSetup", u"CB3");
  else
    builder.AddLine(u"PageSetup", u"CB2");
  // Execute backs up only an installed copy (BackupFiles): a folder without one is left as it
  // is, so promising a backup of it would tell the user something the run will not do.
  if (!setup.HasFlag(sfNoBackup) && TProductInfoKOVA::HoldsInstalledCopy(setup.DestPath()))
    builder.AddLine(u"PageSetup", u"CB4");
  if (setup.HasFlag(sfUpdate))
    return;
  std::u16string folder;
  if (ProductInfo().GetInstalledVersion() >= 1 ||
      (!setup.HasFlag(sfPortable) && TProductInfoKOVA::FindInstallation(folder))) {
    builder.AddHeading(u"PageSetup", u"Title");
    builder.AddLine(u"PageSetup", u"W3");
  }
}
