// Puts one component of the setup script on disk: makes its folder, takes its bytes from the
// packages, and settles what happens when the target cannot be written (the same bytes are
// kept; otherwise the old file is moved aside and the user decides between Abort, Retry and
// Ignore).
//
// Threading: called on the setup thread (and from the main thread outside a run). The question
// to the user runs on the main thread as a synchronised call; the setup thread waits for it.
#pragma once

#include "ZUT/Base/format.h"
#include "ZUT/Base/streams.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

class TSetupScriptFile;

class TSetupExtractHelper {
public:
  // Raises EInstallerInstallError: target CR LF the reason.
  void ExtractFile(const TSetupScriptFile& entry);
  // Creates the folder and its missing parents; raises EInstallerInstallError with the
  // "Common"/"E3" text for the folder when that fails.
  void ForceFolder(std::u16string_view folder);
  // True with the target created (or replaced) in file: the caller writes the content. False
  // when the target stays as it is (it already has the source's bytes, or the user chose
  // Ignore).
  bool CreateTargetStream(std::u16string_view target, TStream& source,
                          std::unique_ptr<TFileStream>& file);
  // The "Common" language string key used as a format with the arguments.
  std::u16string FormatCommon(std::u16string_view key, std::initializer_list<zut::FormatArg> args);
};
