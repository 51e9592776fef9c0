// One component from the packages to its target.
#include "core/extract_helper.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/strings.h"
#include "core/setup_action.h"
#include "core/setup_errors.h"
#include "core/setup_resources.h"
#include "core/setup_script.h"
#include "platform/file_system.h"
#include "platform/md5.h"
#include "platform/message_box.h"
#include "platform/messaging.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr size_t CopyBlockSize = 1 << 20;

std::array<uint8_t, 16> DigestOf(TStream& stream) {
  platform::Md5 md5;
  std::vector<uint8_t> buffer(CopyBlockSize);
  for (;;) {
    const size_t read = stream.Read(buffer.data(), buffer.size());
    if (read == 0)
      break;
    md5.Update(buffer.data(), read);
  }
  return md5.Finish();
}

// The file's bytes in 1 MiB writes, straight from memory when the source lives there.
void CopyInBlocks(TStream& source, TStream& target) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&source)) {
    const auto size = static_cast<size_t>(memory->Size());
    for (size_t offset = 0; offset < size; offset += CopyBlockSize)
      target.WriteBuffer(memory->Memory() + offset, std::min(CopyBlockSize, size - offset));
    return;
  }
  std::vector<uint8_t> buffer(CopyBlockSize);
  for (;;) {
    const size_t read = source.Read(buffer.data(), buffer.size());
    if (read == 0)
      break;
    target.WriteBuffer(buffer.data(), read);
  }
}

bool TryCreate(std::u16string_view target, std::unique_ptr<TFileStream>& file) {
  try {
    file = std::make_unique<TFileStream>(target, fmCreate | fmShareDenyNone);
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

} // namespace

void TSetupExtractHelper::ExtractFile(const TSetupScriptFile& entry) {
  TSetupResources& resources = TSetupPersistent::Resources();
  const std::u16string target = resources.ExpandPath(entry.FileName);
  try {
    ForceFolder(zut::ExtractFolder(target));
    std::unique_ptr<TStream> source = resources.GetStream(entry.DisplayName());
    std::unique_ptr<TFileStream> file;
    if (CreateTargetStream(target, *source, file)) {
      source->SetPosition(0);
      CopyInBlocks(*source, *file);
    }
  } catch (const Exception& e) {
    throw EInstallerInstallError(target + u"\r\n" + e.Message());
  }
}

void TSetupExtractHelper::ForceFolder(std::u16string_view folder) {
  bool created = false;
  try {
    created = zut::ForceDirectories(folder);
  } catch (const Exception&) {
    created = false;
  }
  if (!created)
    throw EInstallerInstallError(FormatCommon(u"E3", {folder}));
}

bool TSetupExtractHelper::CreateTargetStream(std::u16string_view target, TStream& source,
                                             std::unique_ptr<TFileStream>& file) {
  if (TryCreate(target, file))
    return true;

  // Locked or read-only: an existing file with the same bytes needs no writing. A target that
  // cannot even be read raises here, with the file system's reason.
  {
    TFileStream existing(target, fmOpenRead | fmShareDenyNone);
    const int64_t position = source.Position();
    const bool same = DigestOf(existing) == DigestOf(source);
    source.SetPosition(position);
    if (same)
      return false;
  }

  // A file that is in use can usually still be renamed; the new one then takes its name.
  const std::u16string target16(target);
  platform::MoveFile(zut::ExtendedLengthPath(target16),
                     zut::ExtendedLengthPath(target16 + u".bak"));

  for (;;) {
    if (TryCreate(target, file))
      return true;
    const std::u16string question = FormatCommon(u"QM2", {target16});
    int answer = 0;
    platform::Synchronize([&] {
      answer = platform::MessageBox(0, question, u"Setup",
                                    platform::MbAbortRetryIgnore | platform::MbIconWarning |
                                        platform::MbDefButton2);
    });
    if (answer == platform::IdRetry)
      continue;
    if (answer == platform::IdIgnore)
      return false;
    if (answer == platform::IdAbort)
      throw EInstallerInstallError(FormatCommon(u"E1", {target16}));
    // No answer at all (the box could not be shown): stopping is the only safe choice.
    RaiseLastOSError();
  }
}

std::u16string TSetupExtractHelper::FormatCommon(std::u16string_view key,
                                                 std::initializer_list<zut::FormatArg> args) {
  return zut::Format(TSetupPersistent::LanguageString(u"Common", key), args);
}
