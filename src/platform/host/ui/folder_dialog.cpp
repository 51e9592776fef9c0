// Host backend of the folder dialog: the machine has none (see folder_dialog.h).
#include "platform/ui/folder_dialog.h"

#include "platform/errors.h"

namespace platform::ui {

FolderDialogResult ShowFolderDialog(WindowHandle, const FolderDialogTexts&, std::u16string_view,
                                    std::u16string&) {
  SetLastError(ErrorNotSupported);
  return FolderDialogResult::Unavailable;
}

} // namespace platform::ui
