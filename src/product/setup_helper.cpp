// Folder operations shared by the product's actions.
#include "product/setup_helper.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/strings.h"
#include "core/setup_errors.h"

void TSetupHelper::CopyFolder(std::u16string_view source, std::u16string_view target,
                              bool deleteSource) {
  if (zut::SameTextLocale(source, target))
    return;
  if (!zut::DirectoryCopy(source, target, u"", true))
    throw EInstallerInstallError(zut::Format(u"Cannot copy \"%s\" to \"%s\"",
                                             {std::u16string(source), std::u16string(target)}));
  if (deleteSource && !TSetupProtectedFolders().Protects(source))
    zut::DirectoryDelete(source, true);
}

void TSetupHelper::ExcludeFromList(TZUTStringList& list, std::u16string_view prefix) {
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (zut::StartsText(prefix, list[i]))
      list.Delete(i);
  }
}

void TSetupHelper::RemoveFolder(std::u16string_view path, bool onlyIfEmpty) {
  RemoveFolder(path, onlyIfEmpty, TSetupProtectedFolders());
}

void TSetupHelper::RemoveFolder(std::u16string_view path, bool onlyIfEmpty,
                                const TSetupProtectedFolders& protectedFolders) {
  // Clean-up: a folder that cannot go (in use, foreign files, no rights) simply stays.
  if (protectedFolders.Protects(path))
    return;
  if (onlyIfEmpty)
    zut::DirectoryRemove(path);
  else
    zut::DirectoryDelete(path, true);
}
