// The folder browser: asks the user for a folder, starting at a path. It shows the system's
// folder dialog where the platform has one; where it has none (the emulated machine) or the
// dialog cannot be shown, a small dialog of the toolkit's own: the folder's path in an edit,
// a button that makes a new folder there, OK and Cancel. Its captions are application-wide, set
// once by the program in its language.
//
// Threading: main thread only.
#pragma once

#include "toolkit/controls/form.h"

#include <string>

namespace zut::ui {

class TZUTEdit;

// The four captions every folder browser of the program uses: the dialog's title, the new-folder
// button (also the name of a new folder), Cancel and OK.
struct TZUTFolderBrowserCaptions {
  std::u16string title = u"Browse for Folder";
  std::u16string newFolder = u"New Folder";
  std::u16string cancel = u"Cancel";
  std::u16string ok = u"OK";
};
TZUTFolderBrowserCaptions& FolderBrowserCaptions();

class TZUTShellFolderBrowser {
public:
  // Where the browser starts; after a confirmed Execute, the chosen folder (without a trailing
  // delimiter unless it is a drive's root).
  std::u16string Folder;

  // Shows the browser modally over owner; true when the user confirmed a folder.
  bool Execute(TZUTForm* owner);
};

// The toolkit's own folder dialog (class "TZUTFolderBrowserForm"): `PathEdit`, `bNewFolder`,
// `bOk` (default), `bCancel`.
class TZUTFolderBrowserForm : public TZUTForm {
public:
  TZUTFolderBrowserForm(std::u16string_view start, platform::WindowHandle owner);
  std::u16string_view ClassName() const override { return u"TZUTFolderBrowserForm"; }

  // The path as typed, trimmed of blanks.
  std::u16string Path() const;
  // Makes a folder named after the new-folder caption inside Path (numbered when the name is
  // taken) and shows its path; false with nothing changed when it cannot be made.
  bool MakeNewFolder();

private:
  TZUTEdit* edit_ = nullptr;
};

} // namespace zut::ui
