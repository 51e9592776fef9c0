// Win32 backend of resources: the PE file's own resource section, through the loader.
//   [x] FindResource              FindResourceW, LoadResource, LockResource, SizeofResource
//   [x] ResourceImage::Open/Self  LoadLibraryExW as an image resource (nothing of it runs);
//                                 Entries lists every resource with a numeric type
//   [x] ReleaseResourcePages      VirtualUnlock of the whole pages, which takes unlocked pages
//                                 out of the working set; they come back from the file
//   [x] AppendResources           a copy of the source, then BeginUpdateResourceW /
//                                 UpdateResourceW / EndUpdateResourceW, renamed over the target
#include "platform/resources.h"

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/win32/win_support.h"

#include <mutex>

namespace platform {

struct ResourceImageAccess {
  static std::unique_ptr<ResourceImage> Wrap(HMODULE module);
  static HMODULE Module(const ResourceImage& image) { return static_cast<HMODULE>(image.module_); }
};

namespace {

// A resource name as Windows takes it: "#12" and integer ids are the same resource.
std::wstring NameArgument(std::u16string_view name) {
  return win32::Wide(name);
}

std::u16string NameText(LPCWSTR name) {
  if (IS_INTRESOURCE(name))
    return u"#" + win32::FromWide(std::to_wstring(reinterpret_cast<uintptr_t>(name)).c_str());
  return win32::FromWide(name);
}

bool FindIn(HMODULE module, std::u16string_view name, uint16_t type, const void*& data,
            uint64_t& size) {
  std::wstring resourceName = NameArgument(name);
  HRSRC found = ::FindResourceW(module, resourceName.c_str(), MAKEINTRESOURCEW(type));
  if (!found)
    return false;
  HGLOBAL loaded = ::LoadResource(module, found);
  if (!loaded)
    return false;
  data = ::LockResource(loaded);
  size = ::SizeofResource(module, found);
  return data != nullptr;
}

struct Listing {
  HMODULE module;
  std::vector<ResourceEntry>* entries;
};

BOOL CALLBACK AddName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR context) {
  auto* listing = reinterpret_cast<Listing*>(context);
  ResourceEntry entry;
  entry.name = NameText(name);
  entry.type = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(type));
  HRSRC found = ::FindResourceW(module, name, type);
  entry.size = found ? ::SizeofResource(module, found) : 0;
  listing->entries->push_back(std::move(entry));
  return TRUE;
}

BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR context) {
  // Types by name are not part of this interface, whose entries carry a numeric type.
  if (IS_INTRESOURCE(type))
    ::EnumResourceNamesW(module, type, AddName, context);
  return TRUE;
}

} // namespace

std::unique_ptr<ResourceImage> ResourceImageAccess::Wrap(HMODULE module) {
  std::unique_ptr<ResourceImage> image(new ResourceImage);
  image->module_ = module;
  Listing listing{module, &image->entries_};
  // No resource section at all ends the enumeration with an error; the list is then empty.
  ::EnumResourceTypesW(module, AddType, reinterpret_cast<LONG_PTR>(&listing));
  return image;
}

std::unique_ptr<ResourceImage> ResourceImage::Open(std::u16string_view path) {
  HMODULE module = ::LoadLibraryExW(win32::FilePath(path).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module)
    return nullptr;
  return ResourceImageAccess::Wrap(module);
}

const ResourceImage* ResourceImage::Self() {
  static std::once_flag once;
  static std::unique_ptr<ResourceImage> self;
  static uint32_t error = 0;
  std::call_once(once, [] {
    // A counted reference, so that the destructor's FreeLibrary is balanced.
    HMODULE module = nullptr;
    if (::GetModuleHandleExW(0, nullptr, &module))
      self = ResourceImageAccess::Wrap(module);
    else
      error = ::GetLastError();
  });
  if (!self)
    ::SetLastError(error);
  return self.get();
}

ResourceImage::~ResourceImage() {
  if (module_)
    ::FreeLibrary(static_cast<HMODULE>(module_));
}

bool ResourceImage::Find(std::u16string_view name, uint16_t type, const void*& data,
                         uint64_t& size) const {
  return FindIn(static_cast<HMODULE>(module_), name, type, data, size);
}

bool FindResource(std::u16string_view name, uint16_t type, const void*& data, uint64_t& size) {
  return FindIn(nullptr, name, type, data, size);
}

void ReleaseResourcePages(const void* data, uint64_t size) {
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  const uintptr_t pageSize = system.dwPageSize;
  uintptr_t start = reinterpret_cast<uintptr_t>(data);
  uintptr_t end = start + static_cast<uintptr_t>(size);
  start = (start + pageSize - 1) & ~(pageSize - 1);
  end &= ~(pageSize - 1);
  // Fails with ERROR_NOT_LOCKED after it has trimmed the pages, which is all that is wanted.
  if (end > start)
    ::VirtualUnlock(reinterpret_cast<void*>(start), end - start);
}

bool AppendResources(std::u16string_view sourceExecutable, std::u16string_view targetExecutable,
                     const std::vector<ResourceInput>& resources) {
  std::u16string scratch = std::u16string(targetExecutable) + u".resources.tmp";
  if (!CopyFile(sourceExecutable, scratch, false))
    return false;
  auto fail = [&] {
    uint32_t error = ::GetLastError();
    DeleteFile(scratch);
    ::SetLastError(error);
    return false;
  };
  HANDLE update = ::BeginUpdateResourceW(win32::FilePath(scratch).c_str(), FALSE);
  if (!update)
    return fail();
  for (const ResourceInput& resource : resources) {
    std::wstring name = NameArgument(resource.name);
    if (!::UpdateResourceW(update, MAKEINTRESOURCEW(resource.type), name.c_str(),
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                           const_cast<char*>(resource.data.data()),
                           static_cast<DWORD>(resource.data.size()))) {
      uint32_t error = ::GetLastError();
      ::EndUpdateResourceW(update, TRUE);
      ::SetLastError(error);
      return fail();
    }
  }
  if (!::EndUpdateResourceW(update, FALSE))
    return fail();
  if (!MoveFileEx(scratch, targetExecutable, MoveFileReplaceExisting))
    return fail();
  return true;
}

} // namespace platform
