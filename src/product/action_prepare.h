// The install step that makes room for the new files: it finds the profiles an earlier version
// left, archives the previous installation (and the profiles) into a dated zip under
// "!Backup\", queues the old files, surplus backups, obsolete plug-ins and every file about to
// be installed for removal, runs the update tasks on that list, and then deletes what is
// queued together with the folders this empties.
//
// Nothing is deleted before the archive is complete: every failure up to and including the
// backup and the update tasks leaves the old installation's files where they are.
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

private:
  void CreateBackupFileList(TSetupFileList& files);
  void ArchiveFiles(const TSetupFileList& files);
  void StepProgress();
};

inline const TSetupActionClass SetupActionPrepareClass{u"TSetupActionPrepare",
                                                       NewSetupAction<TSetupActionPrepare>};
