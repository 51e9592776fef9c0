// The registry of a new emulated machine: a Windows 10 x64 system with one user, shaped by
// host.ini (Windows version and build, user name, dark mode). Host backend only.
#pragma once

#include "platform/host/registry_store.h"

namespace platform::host {

// Creates the registry files that do not exist yet with their default content; existing files
// are left as they are. False with the last error set (ErrorRegistryCorrupt when an existing
// file is damaged). `setup-host init` calls it; the registry also does on first use.
bool EnsureDefaultRegistry();

// Fills an empty hive with its default content.
void BuildDefaultHive(Hive hive, RegistryKey& root);

} // namespace platform::host
