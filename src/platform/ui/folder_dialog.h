// The system's dialog for choosing a folder: starts at a folder, returns the one the user
// confirms or reports a cancel.
//
// Threading: the calling thread (the owner's) runs the dialog's message loop until it closes.
//
// Windows backend: the shell's item dialog in folder mode (IFileOpenDialog with
// FOS_PICKFOLDERS), file-system folders only.
// Host backend: the emulated machine has no shell dialog of its own; the call reports
// FolderDialogResult::Unavailable and the caller shows a picker of its own drawing, which is a
// window of the machine like any other form, so `setup-host ui` answers it.
#pragma once

#include "platform/messaging.h"

#include <string>
#include <string_view>

namespace platform::ui {

enum class FolderDialogResult { Chosen, Cancelled, Unavailable };

struct FolderDialogTexts {
  std::u16string title;
  std::u16string ok; // empty: the system's caption
};

// On Chosen, folder is the chosen folder's full path (without a trailing delimiter unless it is
// a drive's root). A start folder that does not exist is left to the dialog's own default.
// Unavailable with the last error when the dialog cannot be shown at all.
FolderDialogResult ShowFolderDialog(WindowHandle owner, const FolderDialogTexts& texts,
                                    std::u16string_view start, std::u16string& folder);

} // namespace platform::ui
