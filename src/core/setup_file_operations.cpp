// Copies, deletes and searches of the setup core on the foundation's file-system utilities.
#include "core/setup_file_operations.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/strings.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/pending_operations.h"

#include <random>

bool IsUninstaller() {
  return zut::SameTextLocale(zut::ExtractName(zut::GetExeFileName()), u"Uninstall.exe");
}

void CopyOrRaise(std::u16string_view source, std::u16string_view target, bool failIfExists) {
  if (!zut::FileCopy(source, target, failIfExists))
    RaiseLastOSError(std::u16string(source) + u" -> " + std::u16string(target));
}

std::u16string CopyToFolder(std::u16string_view folder, std::u16string_view file) {
  std::u16string target = std::u16string(folder) + zut::ExtractName(file);
  CopyOrRaise(file, target, true);
  DeleteOnReboot(target);
  return target;
}

std::u16string CreateUniqueFolder(std::u16string_view parent, std::u16string_view prefix) {
  // Unpredictable names keep another user from planting the next one in advance; a planted
  // name only costs another try.
  constexpr int Attempts = 100;
  std::random_device random;
  for (int i = 0; i < Attempts; ++i) {
    const std::u16string folder =
        std::u16string(parent) + std::u16string(prefix) + zut::IntToHex(random(), 8);
    if (platform::CreateDirectory(folder))
      return folder + u'\\';
    if (platform::GetLastError() != platform::ErrorAlreadyExists)
      RaiseLastOSError(folder);
  }
  RaiseLastOSError(parent);
}

bool DeleteOnReboot(std::u16string_view file) {
  return platform::MoveFileDelayUntilReboot(zut::ExtendedLengthPath(file), {});
}

void ForceDelete(std::u16string_view file) {
  if (!zut::FileExists(file))
    return;
  zut::SetFileAttr(file, 0);
  if (zut::FileDelete(file))
    return;
  std::u16string parking;
  try {
    parking = zut::GetTempFileName(u"delete");
  } catch (const EOSError&) {
    // Deleting never reports failure; without a temporary name the file simply stays.
    return;
  }
  // The temporary name was created as an empty file to reserve it; the move needs it gone.
  if (zut::FileExists(parking))
    zut::FileDelete(parking);
  // A plain rename: copying a held file to another volume would not free its folder.
  if (zut::FileRename(file, parking))
    DeleteOnReboot(parking);
}

TFileSearchHelper::TFileSearchHelper(TZUTStringList& receiver, std::u16string_view excludedPrefix)
    : search_(receiver), excludedPrefix_(excludedPrefix) {
  if (!excludedPrefix_.empty())
    search_.OnCheckFolder = [this](const std::u16string& folder) {
      return !zut::StartsText(excludedPrefix_, folder);
    };
}

void TFileSearchHelper::Execute(std::u16string_view folder) {
  search_.SetPath(folder);
  search_.Start(true);
}

void FindFiles(std::u16string_view folder, std::u16string_view excludedPrefix,
               TZUTStringList& list) {
  TFileSearchHelper helper(list, excludedPrefix);
  helper.Execute(folder);
}
