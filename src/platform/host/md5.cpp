// Host backend of MD5: OpenSSL's libcrypto.
#include "platform/md5.h"

#include <new>
#include <openssl/evp.h>

namespace platform {

struct Md5::State {
  EVP_MD_CTX* context = nullptr;
  ~State() { EVP_MD_CTX_free(context); }
};

namespace {

void Begin(EVP_MD_CTX* context) {
  // Fails only when the library cannot allocate; no digest could be trusted then.
  if (!context || EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1)
    throw std::bad_alloc();
}

} // namespace

Md5::Md5() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  Begin(state_->context);
}

Md5::~Md5() = default;

void Md5::Update(const void* data, size_t size) {
  if (size && EVP_DigestUpdate(state_->context, data, size) != 1)
    throw std::bad_alloc();
}

std::array<uint8_t, 16> Md5::Finish() {
  std::array<uint8_t, 16> digest{};
  unsigned length = 0;
  if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != 16)
    throw std::bad_alloc();
  Begin(state_->context);
  return digest;
}

} // namespace platform
