// The emulated machine's registry files: system.reg (HKLM), user.reg (the user's HKCU and
// HKU\<SID>) and userdef.reg (HKU\.DEFAULT) in the machine root. Host backend only.
//
// Several processes use the files at once. Readers take the current file as it is (writers
// replace it atomically: a new file, then a rename) and re-read it when it changed. Writers
// hold an exclusive lock on "registry.lock" in the root for their read-modify-write, so that
// no write is lost. A missing file is created with the machine's default content; a damaged
// file is never overwritten: every call on its hive fails with ErrorRegistryCorrupt.
//
// Threads: all functions are thread-safe; the callbacks run under the store's lock and must
// not call back into the registry.
#pragma once

#include "platform/host/registry_file.h"

#include <functional>
#include <string>

namespace platform::host {

enum class Hive { System, User, UserDefault };

// The interactive user's security identifier, the name of its key under HKEY_USERS.
std::u16string CurrentUserSid();

// "system.reg" and so on, and the hive's place as Wine's files name it.
const char* HiveFileName(Hive hive);
std::u16string HiveRelativeTo(Hive hive);

// Runs `read` on the hive's current content; returns its error code, or the store's own
// (ErrorRegistryCorrupt, a file error) without calling it.
uint32_t ReadHive(Hive hive, const std::function<uint32_t(const RegistryKey& root)>& read);

// Runs `modify` on the current content under the cross-process lock and saves the result when
// it returns ErrorSuccess with `changed` set. A failing `modify` must leave the content as it
// was.
uint32_t ModifyHive(Hive hive,
                    const std::function<uint32_t(RegistryKey& root, bool& changed)>& modify);

// Creates the hive's file with its default content when it does not exist.
uint32_t EnsureHive(Hive hive);

// "FILE:LINE: cause" of the last damaged file this thread met (empty when none).
std::string LastRegistryCorruption();

} // namespace platform::host
