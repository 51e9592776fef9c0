// The install step that makes room for the new files: it finds the profiles an earlier version
// left, archives the previous installation (and the profiles) into a dated zip under
// "!Backup\", queues the old files, surplus backups, obsolete plug-ins and every file about to
// be installed for removal, runs the update tasks on that list, and then deletes what is
// queued together with the folders this empties.
//
// Nothing is deleted before the archive is complete: every failure up to and including the
// backup and the update tasks leaves the old installation's files where they are. A folder
// that holds no installed copy is nobody's old installation: its files are neither archived
// nor deleted, only the files the run installs are replaced.
//
// Threading: Execute runs on the setup thread; BuildSummary on the main thread.
#pragma once

#include "core/setup_action.h"
#include "core/setup_product_info.h"
#include "product/profiles.h"
#include "product/update_tasks.h"

#include <cstdint>
#include <string>
#include <string_view>

class TSetupFileList;
class TZUTStringList;

class TSetupActionPrepare : public TSetupAction {
public:
  void Execute() override;
  void BuildSummary(TSetupSummaryBuilder& builder) override;

  // DestPath + "!Backup\".
  static std::u16string GetBackupPath();
  // The backup folder + "z Before install " + the product version + " [" + the local time as
  // "yyyy.MM.dd hh-mm-ss" + "].zip".
  static std::u16string GetBackupFileName();
  // The backups above never reach this size in bytes of input: the archive format's 32-bit
  // sizes and offsets stay valid below it.
  static constexpr int64_t BackupSizeLimit = int64_t{1} << 31;
  // Raises EInstallerBackupError "Too many files for backup" when the files' sizes add up to
  // BackupSizeLimit or more.
  static void CheckBackupSize(const TSetupFileList& files);

  // When an archive was made (100 ns since 1601): the time stamp of its name
  // ("...[yyyy.MM.dd hh-mm-ss].zip"), else its file's last write time; 0 when neither is known.
  static uint64_t BackupTime(std::u16string_view path);
  // "yyyy.MM.dd hh-mm-ss" as such a time; false unless the text is a real date and time.
  static bool ParseBackupStamp(std::u16string_view stamp, uint64_t& time);

  // The plug-in folders (below DestPath + "Plugins\", each ending in "\") that versions
  // before MaxVersion shipped and the current one no longer has; 0 for folders that are
  // obsolete whatever is installed.
  struct ObsoleteFolder {
    std::u16string_view Name;
    int32_t MaxVersion;
  };
  static const ObsoleteFolder ObsoletePluginFolders[9];

  // The steps of Execute, in its order; each takes the run's removal list.
  void CreateUpdateTasks();
  void BackupFiles(TZUTStringList& removal);
  void KeepUserFiles(TZUTStringList& removal);
  // Queues the zip archives directly in the backup folder but the newest KeptBackups: the
  // archive this run wrote always stays, the others go oldest first (BackupTime).
  void CollectOldBackups(TZUTStringList& removal);
  void CollectObsoleteFiles(TZUTStringList& removal);
  void CollectComponentFiles(TZUTStringList& removal);
  void RunUpdateTasks(TZUTStringList& removal);
  // Force-deletes every file of the list, then removes, deepest first, the folders of those
  // entries that are left empty. Reports nothing: what cannot go stays.
  void DeleteFiles(const TZUTStringList& removal);

  // Profiles found by the installed version; Tasks in creation order. Processed counts the
  // files archived and tasks run, Total what is expected of both.
  TSetupProfileInfoList Profiles;
  int32_t Processed = 0;
  TSetupUpdateTaskList Tasks;
  int32_t Total = 0;
  // The archive this run writes (full path); empty while none was begun.
  std::u16string Archive;
  // Whether DestPath held an installed copy when the run began (TProductInfoKOVA::
  // HoldsInstalledCopy). Without one nothing already in the folder is archived or deleted:
  // no backup, no pruning of backups, no obsolete plug-ins; only what the run installs.
  bool InstalledCopy = false;

private:
  void CreateBackupFileList(TSetupFileList& files);
  void ArchiveFiles(const TSetupFileList& files);
  void StepProgress();
};

inline const TSetupActionClass SetupActionPrepareClass{u"TSetupActionPrepare",
                                                       NewSetupAction<TSetupActionPrepare>};
