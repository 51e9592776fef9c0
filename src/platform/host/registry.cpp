// Host backend of the registry: key handles over the emulated machine's hive files, with the
// registry views of a 32-bit program on 64-bit Windows.
//
// Implements: open/create/close, query/set/delete values, delete key and tree, enumeration,
// key information, both views. Not emulated: access control lists (every key is writable by
// every process), the merged per-user view of HKEY_CLASSES_ROOT (it is HKLM\Software\Classes),
// and the WOW64 redirection below HKCU\Software\Classes.
#include "platform/registry.h"

#include "platform/errors.h"
#include "platform/host/registry_store.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {
namespace {

using host::CompareRegistryNames;
using host::Hive;
using host::RegistryKey;
using host::RegistryValue;

using KeyPath = std::vector<std::u16string>;

struct Location {
  bool usersRoot = false; // HKEY_USERS itself, above the hives
  Hive hive = Hive::System;
  KeyPath path; // where the key is stored in its hive, after view redirection
};

struct OpenKey {
  Location where;
  uint32_t access = KeyAllAccess;
  uint32_t view = KeyWow64_32Key;
  bool predefined = false; // a root such as HKEY_LOCAL_MACHINE, which is never deleted
};

std::mutex handleMutex;
std::map<uintptr_t, OpenKey> handles;
uintptr_t nextHandle = 0x1000;

bool Is(std::u16string_view a, std::u16string_view b) {
  return CompareRegistryNames(a, b) == 0;
}

uint32_t LookupHandle(HKey key, OpenKey& result) {
  if (key == HKeyLocalMachine) {
    result = {{false, Hive::System, {}}};
  } else if (key == HKeyCurrentUser) {
    result = {{false, Hive::User, {}}};
  } else if (key == HKeyUsers) {
    result = {{true, Hive::System, {}}};
  } else if (key == HKeyClassesRoot) {
    result = {{false, Hive::System, {u"Software", u"Classes"}}};
  } else {
    std::lock_guard guard(handleMutex);
    auto it = handles.find(static_cast<uintptr_t>(key));
    if (it == handles.end())
      return ErrorInvalidHandle;
    result = it->second;
    return ErrorSuccess;
  }
  result.predefined = true;
  return ErrorSuccess;
}

HKey AddHandle(const OpenKey& open) {
  std::lock_guard guard(handleMutex);
  uintptr_t value = nextHandle;
  nextHandle += 4;
  handles[value] = open;
  return static_cast<HKey>(value);
}

// The keys below HKLM\Software that 64-bit Windows shares between the two views; everything
// else there has its 32-bit copy below Software\Wow6432Node.
constexpr std::u16string_view SharedSoftwareKeys[] = {
    u"Clients",
    u"Microsoft\\COM3",
    u"Microsoft\\Cryptography\\Calais\\Current",
    u"Microsoft\\Cryptography\\Calais\\Readers",
    u"Microsoft\\Cryptography\\Services",
    u"Microsoft\\CTF\\SystemShared",
    u"Microsoft\\CTF\\TIP",
    u"Microsoft\\DFS",
    u"Microsoft\\Driver Signing",
    u"Microsoft\\EnterpriseCertificates",
    u"Microsoft\\EventSystem",
    u"Microsoft\\MSMQ",
    u"Microsoft\\Non-Driver Signing",
    u"Microsoft\\Notepad\\DefaultFonts",
    u"Microsoft\\OLE",
    u"Microsoft\\RAS",
    u"Microsoft\\RPC",
    u"Microsoft\\Shared Tools\\MSInfo",
    u"Microsoft\\SystemCertificates",
    u"Microsoft\\TermServLicensing",
    u"Microsoft\\Transaction Server",
    u"Microsoft\\Windows\\CurrentVersion\\App Paths",
    u"Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes",
    u"Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers",
    u"Microsoft\\Windows\\CurrentVersion\\Explorer\\DriveIcons",
    u"Microsoft\\Windows\\CurrentVersion\\Explorer\\KindMap",
    u"Microsoft\\Windows\\CurrentVersion\\Group Policy",
    u"Microsoft\\Windows\\CurrentVersion\\Policies",
    u"Microsoft\\Windows\\CurrentVersion\\PreviewHandlers",
    u"Microsoft\\Windows\\CurrentVersion\\Setup",
    u"Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations",
    u"Microsoft\\Windows NT\\CurrentVersion\\Console",
    u"Microsoft\\Windows NT\\CurrentVersion\\FontDpi",
    u"Microsoft\\Windows NT\\CurrentVersion\\FontLink",
    u"Microsoft\\Windows NT\\CurrentVersion\\FontMapper",
    u"Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    u"Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
    u"Microsoft\\Windows NT\\CurrentVersion\\Gre_Initialize",
    u"Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options",
    u"Microsoft\\Windows NT\\CurrentVersion\\LanguagePack",
    u"Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
    u"Microsoft\\Windows NT\\CurrentVersion\\Perflib",
    u"Microsoft\\Windows NT\\CurrentVersion\\Ports",
    u"Microsoft\\Windows NT\\CurrentVersion\\Print",
    u"Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
    u"Microsoft\\Windows NT\\CurrentVersion\\Time Zones",
    u"Policies",
    u"RegisteredApplications",
};

// Below the shared HKLM\Software\Classes, these have a 32-bit copy in Classes\Wow6432Node.
constexpr std::u16string_view RedirectedClassesKeys[] = {
    u"AppID", u"CLSID", u"DirectShow", u"Interface", u"Media Type", u"MediaFoundation",
};

// Whether Software\<path from index 1> is one of the shared keys or below one.
bool IsSharedSoftwareKey(const KeyPath& path) {
  for (std::u16string_view shared : SharedSoftwareKeys) {
    size_t index = 1, start = 0;
    bool match = true;
    while (match && start <= shared.size()) {
      size_t sep = shared.find(u'\\', start);
      if (sep == std::u16string_view::npos)
        sep = shared.size();
      match = index < path.size() && Is(path[index], shared.substr(start, sep - start));
      ++index;
      start = sep + 1;
    }
    if (match)
      return true;
  }
  return false;
}

// Maps a path of HKLM to where the given view stores it. A path that already names
// Wow6432Node is taken as the 32-bit view's, so that both spellings reach the same key.
void RedirectForView(KeyPath& path, bool view32) {
  if (path.empty() || !Is(path[0], u"Software"))
    return;
  const std::u16string wow = u"Wow6432Node";
  if (path.size() >= 2 && Is(path[1], wow)) {
    path.erase(path.begin() + 1);
    view32 = true;
  }
  if (path.size() >= 2 && Is(path[1], u"Classes")) {
    if (path.size() >= 3 && Is(path[2], wow)) {
      path.erase(path.begin() + 2);
      view32 = true;
    }
    if (!view32 || path.size() < 3)
      return;
    for (auto redirected : RedirectedClassesKeys)
      if (Is(path[2], redirected)) {
        path.insert(path.begin() + 2, wow);
        return;
      }
    return;
  }
  if (view32 && !IsSharedSoftwareKey(path))
    path.insert(path.begin() + 1, wow);
}

uint32_t ViewOf(const OpenKey& base, uint32_t access, uint32_t& view) {
  uint32_t flags = access & (KeyWow64_32Key | KeyWow64_64Key);
  if (flags == (KeyWow64_32Key | KeyWow64_64Key))
    return ErrorInvalidParameter;
  view = flags ? flags : base.view;
  return ErrorSuccess;
}

// Splits a subkey path: a trailing backslash is allowed, a leading one or an empty part is not.
uint32_t SplitSubKey(std::u16string_view subKey, KeyPath& parts) {
  if (!subKey.empty() && subKey.back() == u'\\')
    subKey.remove_suffix(1);
  if (subKey.empty())
    return ErrorSuccess;
  for (size_t start = 0;;) {
    size_t sep = subKey.find(u'\\', start);
    if (sep == std::u16string_view::npos)
      sep = subKey.size();
    if (sep == start)
      return ErrorBadPathname;
    if (sep - start > 255)
      return ErrorInvalidParameter;
    parts.emplace_back(subKey.substr(start, sep - start));
    if (sep == subKey.size())
      return ErrorSuccess;
    start = sep + 1;
  }
}

uint32_t Resolve(const OpenKey& base, std::u16string_view subKey, uint32_t view, Location& where) {
  KeyPath parts;
  if (uint32_t rc = SplitSubKey(subKey, parts); rc != ErrorSuccess)
    return rc;
  where = base.where;
  size_t first = 0;
  if (where.usersRoot) {
    if (parts.empty())
      return ErrorSuccess;
    if (Is(parts[0], u".DEFAULT"))
      where.hive = Hive::UserDefault;
    else if (Is(parts[0], host::CurrentUserSid()))
      where.hive = Hive::User;
    else
      return ErrorFileNotFound;
    where.usersRoot = false;
    first = 1;
  }
  where.path.insert(where.path.end(), parts.begin() + first, parts.end());
  if (where.hive == Hive::System)
    RedirectForView(where.path, view == KeyWow64_32Key);
  return ErrorSuccess;
}

const RegistryKey* FindKey(const RegistryKey& root, const KeyPath& path) {
  const RegistryKey* key = &root;
  for (const auto& part : path) {
    key = key->FindSubkey(part);
    if (!key)
      return nullptr;
  }
  return key;
}

RegistryKey* FindKey(RegistryKey& root, const KeyPath& path) {
  return const_cast<RegistryKey*>(FindKey(static_cast<const RegistryKey&>(root), path));
}

// The names below HKEY_USERS: the default profile and the interactive user.
std::vector<std::u16string> UsersRootNames() {
  return {u".DEFAULT", host::CurrentUserSid()};
}

// Runs `read` on the key a handle names; ErrorKeyDeleted when the key is gone.
uint32_t ReadKey(const OpenKey& open, const std::function<uint32_t(const RegistryKey&)>& read) {
  return host::ReadHive(open.where.hive, [&](const RegistryKey& root) -> uint32_t {
    const RegistryKey* key = FindKey(root, open.where.path);
    return key ? read(*key) : ErrorKeyDeleted;
  });
}

uint32_t ModifyKey(const OpenKey& open,
                   const std::function<uint32_t(RegistryKey&, bool& changed)>& modify) {
  return host::ModifyHive(open.where.hive, [&](RegistryKey& root, bool& changed) -> uint32_t {
    RegistryKey* key = FindKey(root, open.where.path);
    return key ? modify(*key, changed) : ErrorKeyDeleted;
  });
}

uint32_t OpenOrCreate(HKey key, std::u16string_view subKey, uint32_t access, HKey& result,
                      bool create, bool* created) {
  OpenKey base;
  if (uint32_t rc = LookupHandle(key, base); rc != ErrorSuccess)
    return rc;
  OpenKey opened;
  if (uint32_t rc = ViewOf(base, access, opened.view); rc != ErrorSuccess)
    return rc;
  opened.access = access & ~(KeyWow64_32Key | KeyWow64_64Key);
  if (uint32_t rc = Resolve(base, subKey, opened.view, opened.where); rc != ErrorSuccess)
    return rc;
  bool wasCreated = false;
  if (!opened.where.usersRoot) {
    auto exists = [&](const RegistryKey& root) -> uint32_t {
      if (!base.predefined && !FindKey(root, base.where.path))
        return ErrorKeyDeleted;
      return FindKey(root, opened.where.path) ? ErrorSuccess : ErrorFileNotFound;
    };
    uint32_t rc = host::ReadHive(opened.where.hive, exists);
    if (rc == ErrorFileNotFound && create) {
      rc = host::ModifyHive(opened.where.hive, [&](RegistryKey& root, bool& changed) -> uint32_t {
        if (uint32_t state = exists(root); state != ErrorFileNotFound)
          return state; // created by another process meanwhile, or the parent is gone
        // The hives' top-level keys are fixed, as on Windows.
        if (opened.where.hive == Hive::System && !root.FindSubkey(opened.where.path[0]))
          return ErrorAccessDenied;
        int64_t now = host::RegistryNow();
        RegistryKey* node = &root;
        for (const auto& part : opened.where.path) {
          RegistryKey* next = node->FindSubkey(part);
          if (!next) {
            node->modified = now;
            next = &node->AddSubkey(part, now);
          }
          node = next;
        }
        changed = wasCreated = true;
        return ErrorSuccess;
      });
    }
    if (rc != ErrorSuccess)
      return rc;
  }
  if (created)
    *created = wasCreated;
  result = AddHandle(opened);
  return ErrorSuccess;
}

// The subkey names of a key in enumeration order. A key of the 32-bit view also lists the
// shared keys below its 64-bit counterpart, which are one key in both views.
std::vector<std::u16string> SubkeyNames(const RegistryKey& root, const Location& where,
                                        const RegistryKey& node) {
  std::vector<std::u16string> names;
  for (const auto& sub : node.subkeys)
    names.push_back(sub->name);
  const KeyPath& path = where.path;
  if (where.hive != Hive::System || path.size() < 2 || !Is(path[0], u"Software") ||
      !Is(path[1], u"Wow6432Node"))
    return names;
  KeyPath logical = path;
  logical.erase(logical.begin() + 1);
  const RegistryKey* counterpart = FindKey(root, logical);
  if (!counterpart)
    return names;
  for (const auto& sub : counterpart->subkeys) {
    KeyPath child = logical;
    child.push_back(sub->name);
    bool shared = IsSharedSoftwareKey(child) || (child.size() == 2 && Is(child[1], u"Classes"));
    if (shared && !node.FindSubkey(sub->name))
      names.push_back(sub->name);
  }
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    return CompareRegistryNames(a, b) < 0;
  });
  return names;
}

uint32_t CheckAccess(const OpenKey& open, uint32_t needed) {
  return (open.access & needed) == needed ? ErrorSuccess : ErrorAccessDenied;
}

// The key a handle plus subkey names, for deleting: the hive roots and the top-level keys of
// HKLM are not deletable.
uint32_t ResolveForDelete(HKey key, std::u16string_view subKey, uint32_t view, Location& where) {
  OpenKey base;
  if (uint32_t rc = LookupHandle(key, base); rc != ErrorSuccess)
    return rc;
  uint32_t chosen;
  if (uint32_t rc = ViewOf(base, view, chosen); rc != ErrorSuccess)
    return rc;
  if (uint32_t rc = Resolve(base, subKey, chosen, where); rc != ErrorSuccess)
    return rc;
  bool systemTop =
      where.hive == Hive::System &&
      (where.path.size() == 1 || (where.path.size() == 2 && Is(where.path[1], u"Wow6432Node")));
  if (where.usersRoot || where.path.empty() || systemTop)
    return ErrorAccessDenied;
  return ErrorSuccess;
}

uint32_t DeleteKey(HKey key, std::u16string_view subKey, uint32_t view, bool tree) {
  Location where;
  if (uint32_t rc = ResolveForDelete(key, subKey, view, where); rc != ErrorSuccess)
    return rc;
  return host::ModifyHive(where.hive, [&](RegistryKey& root, bool& changed) -> uint32_t {
    KeyPath parentPath(where.path.begin(), where.path.end() - 1);
    RegistryKey* parent = FindKey(root, parentPath);
    RegistryKey* target = parent ? parent->FindSubkey(where.path.back()) : nullptr;
    if (!target)
      return ErrorFileNotFound;
    if (!tree && !target->subkeys.empty())
      return ErrorAccessDenied;
    parent->RemoveSubkey(where.path.back());
    parent->modified = host::RegistryNow();
    changed = true;
    return ErrorSuccess;
  });
}

} // namespace

uint32_t RegOpenKeyEx(HKey key, std::u16string_view subKey, uint32_t access, HKey& result) {
  return OpenOrCreate(key, subKey, access, result, false, nullptr);
}

uint32_t RegCreateKeyEx(HKey key, std::u16string_view subKey, uint32_t access, HKey& result,
                        bool* created) {
  return OpenOrCreate(key, subKey, access, result, true, created);
}

uint32_t RegCloseKey(HKey key) {
  if (key == HKeyLocalMachine || key == HKeyCurrentUser || key == HKeyUsers ||
      key == HKeyClassesRoot)
    return ErrorSuccess;
  std::lock_guard guard(handleMutex);
  return handles.erase(static_cast<uintptr_t>(key)) ? ErrorSuccess : ErrorInvalidHandle;
}

uint32_t RegQueryValueEx(HKey key, std::u16string_view name, uint32_t* type, uint8_t* data,
                         uint32_t* size) {
  OpenKey open;
  if (uint32_t rc = LookupHandle(key, open); rc != ErrorSuccess)
    return rc;
  if (uint32_t rc = CheckAccess(open, KeyQueryValue); rc != ErrorSuccess)
    return rc;
  if (data && !size)
    return ErrorInvalidParameter;
  if (open.where.usersRoot)
    return ErrorFileNotFound;
  return ReadKey(open, [&](const RegistryKey& node) -> uint32_t {
    const RegistryValue* value = node.FindValue(name);
    if (!value)
      return ErrorFileNotFound;
    if (type)
      *type = value->type;
    auto length = static_cast<uint32_t>(value->data.size());
    uint32_t rc = ErrorSuccess;
    if (data) {
      if (*size < length)
        rc = ErrorMoreData;
      else
        std::copy(value->data.begin(), value->data.end(), data);
    }
    if (size)
      *size = length;
    return rc;
  });
}

uint32_t RegSetValueEx(HKey key, std::u16string_view name, uint32_t type, const uint8_t* data,
                       uint32_t size) {
  OpenKey open;
  if (uint32_t rc = LookupHandle(key, open); rc != ErrorSuccess)
    return rc;
  if (uint32_t rc = CheckAccess(open, KeySetValue); rc != ErrorSuccess)
    return rc;
  if ((!data && size) || name.size() > 16383)
    return ErrorInvalidParameter;
  if (open.where.usersRoot)
    return ErrorAccessDenied;
  return ModifyKey(open, [&](RegistryKey& node, bool& changed) -> uint32_t {
    std::vector<uint8_t> bytes(data, data + size);
    if (RegistryValue* value = node.FindValue(name)) {
      value->type = type;
      value->data = std::move(bytes);
    } else {
      node.values.push_back({std::u16string(name), type, std::move(bytes)});
    }
    node.modified = host::RegistryNow();
    changed = true;
    return ErrorSuccess;
  });
}

uint32_t RegDeleteValue(HKey key, std::u16string_view name) {
  OpenKey open;
  if (uint32_t rc = LookupHandle(key, open); rc != ErrorSuccess)
    return rc;
  if (uint32_t rc = CheckAccess(open, KeySetValue); rc != ErrorSuccess)
    return rc;
  if (open.where.usersRoot)
    return ErrorFileNotFound;
  return ModifyKey(open, [&](RegistryKey& node, bool& changed) -> uint32_t {
    for (auto it = node.values.begin(); it != node.values.end(); ++it) {
      if (CompareRegistryNames(it->name, name) == 0) {
        node.values.erase(it);
        node.modified = host::RegistryNow();
        changed = true;
        return ErrorSuccess;
      }
    }
    return ErrorFileNotFound;
  });
}

uint32_t RegDeleteKeyEx(HKey key, std::u16string_view subKey, uint32_t view) {
  return DeleteKey(key, subKey, view, false);
}

uint32_t RegDeleteTree(HKey key, std::u16string_view subKey) {
  if (!subKey.empty())
    return DeleteKey(key, subKey, 0, true);
  OpenKey open;
  if (uint32_t rc = LookupHandle(key, open); rc != ErrorSuccess)
    return rc;
  if (open.where.usersRoot || open.where.path.empty())
    return ErrorAccessDenied;
  return ModifyKey(open, [&](RegistryKey& node, bool& changed) -> uint32_t {
    node.values.clear();
    node.subkeys.clear();
    node.modified = host::RegistryNow();
    changed = true;
    return ErrorSuccess;
  });
}

uint32_t RegEnumKeyEx(HKey key, uint32_t index, std::u16string& name, uint32_t capacity) {
  OpenKey open;
  if (uint32_t rc = LookupHandle(key, open); rc != ErrorSuccess)
    return rc;
  if (uint32_t rc = CheckAccess(open, KeyEnumerateSubKeys); rc != ErrorSuccess)
    return rc;
  auto give = [&](const std::u16string& found) -> uint32_t {
    if (found.size() + 1 > capacity)
      return ErrorMoreData;
    name = found;
    return ErrorSuccess;
  };
  if (open.where.usersRoot) {
    auto names = UsersRootNames();
    return index < names.size() ? give(names[index]) : ErrorNoMoreItems;
  }
  return host::ReadHive(open.where.hive, [&](const RegistryKey& root) -> uint32_t {
    const RegistryKey* node = FindKey(root, open.where.path);
    if (!node)
      return ErrorKeyDeleted;
    auto names = SubkeyNames(root, open.where, *node);
    return index < names.size() ? give(names[index]) : ErrorNoMoreItems;
  });
}

uint32_t RegEnumValue(HKey key, uint32_t index, std::u16string& name, uint32_t* type,
                      std::vector<uint8_t>* data) {
  OpenKey open;
  if (uint32_t rc = LookupHandle(key, open); rc != ErrorSuccess)
    return rc;
  if (uint32_t rc = CheckAccess(open, KeyQueryValue); rc != ErrorSuccess)
    return rc;
  if (open.where.usersRoot)
    return ErrorNoMoreItems;
  return ReadKey(open, [&](const RegistryKey& node) -> uint32_t {
    if (index >= node.values.size())
      return ErrorNoMoreItems;
    const RegistryValue& value = node.values[index];
    name = value.name;
    if (type)
      *type = value.type;
    if (data)
      *data = value.data;
    return ErrorSuccess;
  });
}

uint32_t RegQueryInfoKey(HKey key, RegKeyInfo& info) {
  OpenKey open;
  if (uint32_t rc = LookupHandle(key, open); rc != ErrorSuccess)
    return rc;
  info = {};
  if (open.where.usersRoot) {
    for (const auto& n : UsersRootNames()) {
      ++info.subKeys;
      info.maxSubKeyLength = std::max(info.maxSubKeyLength, static_cast<uint32_t>(n.size()));
    }
    return ErrorSuccess;
  }
  return host::ReadHive(open.where.hive, [&](const RegistryKey& root) -> uint32_t {
    const RegistryKey* found = FindKey(root, open.where.path);
    if (!found)
      return ErrorKeyDeleted;
    const RegistryKey& node = *found;
    auto names = SubkeyNames(root, open.where, node);
    info.subKeys = static_cast<uint32_t>(names.size());
    info.values = static_cast<uint32_t>(node.values.size());
    for (const auto& name : names)
      info.maxSubKeyLength = std::max(info.maxSubKeyLength, static_cast<uint32_t>(name.size()));
    for (const auto& value : node.values) {
      info.maxValueNameLength =
          std::max(info.maxValueNameLength, static_cast<uint32_t>(value.name.size()));
      info.maxValueLength = std::max(info.maxValueLength, static_cast<uint32_t>(value.data.size()));
    }
    info.lastWriteTime = node.modified;
    return ErrorSuccess;
  });
}

} // namespace platform
