// Win32 backend of MD5: CryptoAPI's hash objects (the base provider's CALG_MD5).
//   [x] Md5::Update / Finish   CryptCreateHash, CryptHashData, CryptGetHashParam
#include "platform/md5.h"

#include "platform/win32/win_support.h"

#include <algorithm>
#include <new>

namespace platform {

struct Md5::State {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  ~State() {
    if (hash)
      ::CryptDestroyHash(hash);
    if (provider)
      ::CryptReleaseContext(provider, 0);
  }
  void Begin() {
    if (hash) {
      ::CryptDestroyHash(hash);
      hash = 0;
    }
    // Fails only when the system cannot allocate; no digest could be trusted then.
    if (!::CryptCreateHash(provider, CALG_MD5, 0, 0, &hash))
      throw std::bad_alloc();
  }
};

Md5::Md5() : state_(std::make_unique<State>()) {
  // A verify-only context needs no key container, so no user profile is touched.
  if (!::CryptAcquireContextW(&state_->provider, nullptr, nullptr, PROV_RSA_FULL,
                              CRYPT_VERIFYCONTEXT))
    throw std::bad_alloc();
  state_->Begin();
}

Md5::~Md5() = default;

void Md5::Update(const void* data, size_t size) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  while (size) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 0x40000000));
    if (!::CryptHashData(state_->hash, bytes, chunk, 0))
      throw std::bad_alloc();
    bytes += chunk;
    size -= chunk;
  }
}

std::array<uint8_t, 16> Md5::Finish() {
  std::array<uint8_t, 16> digest{};
  DWORD length = static_cast<DWORD>(digest.size());
  if (!::CryptGetHashParam(state_->hash, HP_HASHVAL, digest.data(), &length, 0) || length != 16)
    throw std::bad_alloc();
  state_->Begin();
  return digest;
}

} // namespace platform
