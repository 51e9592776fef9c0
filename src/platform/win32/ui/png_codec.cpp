// PNG decoding and encoding through the Windows Imaging Component: the PNG decoder converted to
// 32-bit premultiplied BGRA (an Image's layout), and the PNG encoder fed 32-bit straight BGRA.
#include "platform/errors.h"
#include "platform/ui/image.h"
#include "platform/win32/win_support.h"

#include <cstring>
#include <limits>

namespace platform::ui {
namespace {

using win32::ComPtr;
using win32::ComScope;

bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

// COM on the thread and WIC's factory, for one call.
struct WicSession {
  ComScope com;
  ComPtr<IWICImagingFactory> factory;

  bool Open() {
    if (!com.Usable())
      return win32::FailWith(com.Result());
    HRESULT result = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory, factory.OutVoid());
    return SUCCEEDED(result) || win32::FailWith(result);
  }
};

// The most pixels an image may have: its bytes stay well within a 32-bit process's reach.
constexpr uint64_t MaxPixels = uint64_t{1} << 26;

constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

} // namespace

bool DecodePng(std::span<const uint8_t> data, Image& image) {
  // Only PNG is asked for: WIC would read any format it knows from the same stream.
  if (data.size() < sizeof(PngSignature) ||
      std::memcmp(data.data(), PngSignature, sizeof(PngSignature)) != 0 ||
      data.size() > std::numeric_limits<DWORD>::max())
    return Fail(ErrorBadFormat);
  WicSession wic;
  if (!wic.Open())
    return false;
  IWICImagingFactory* factory = wic.factory.Get();
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICBitmapSource> converted;
  UINT width = 0, height = 0;
  if (FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data.data()), DWORD(data.size()))) ||
      FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Out())) ||
      FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
      FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(&width, &height)) ||
      width == 0 || height == 0 ||
      FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), converted.Out())))
    return Fail(ErrorBadFormat);
  if (uint64_t{width} * height > MaxPixels)
    return Fail(ErrorNotEnoughMemory);
  Image decoded(static_cast<int>(width), static_cast<int>(height));
  UINT stride = width * 4;
  if (FAILED(converted->CopyPixels(nullptr, stride, stride * height,
                                   reinterpret_cast<BYTE*>(decoded.Pixels()))))
    return Fail(ErrorBadFormat);
  image = std::move(decoded);
  return true;
}

bool EncodePng(const Image& image, std::vector<uint8_t>& png) {
  if (image.IsEmpty())
    return Fail(ErrorInvalidParameter);
  WicSession wic;
  if (!wic.Open())
    return false;
  IWICImagingFactory* factory = wic.factory.Get();
  // The encoder takes straight alpha.
  std::vector<uint32_t> straight(size_t(image.Width()) * image.Height());
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      straight[size_t(y) * image.Width() + x] = image.ColorAt(x, y);
  ComPtr<IStream> memory;
  HRESULT result = ::CreateStreamOnHGlobal(nullptr, TRUE, memory.Out());
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  UINT stride = UINT(image.Width()) * 4;
  if (SUCCEEDED(result))
    result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out());
  if (SUCCEEDED(result))
    result = encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache);
  if (SUCCEEDED(result))
    result = encoder->CreateNewFrame(frame.Out(), nullptr);
  if (SUCCEEDED(result))
    result = frame->Initialize(nullptr);
  if (SUCCEEDED(result))
    result = frame->SetSize(UINT(image.Width()), UINT(image.Height()));
  if (SUCCEEDED(result))
    result = frame->SetPixelFormat(&format);
  if (SUCCEEDED(result) && format != GUID_WICPixelFormat32bppBGRA)
    result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT; // every PNG encoder takes it; never seen
  if (SUCCEEDED(result))
    result = frame->WritePixels(UINT(image.Height()), stride, stride * UINT(image.Height()),
                                reinterpret_cast<BYTE*>(straight.data()));
  if (SUCCEEDED(result))
    result = frame->Commit();
  if (SUCCEEDED(result))
    result = encoder->Commit();
  HGLOBAL global = nullptr;
  if (SUCCEEDED(result))
    result = ::GetHGlobalFromStream(memory.Get(), &global);
  STATSTG stat{};
  if (SUCCEEDED(result))
    result = memory->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(result))
    return win32::FailWith(result);
  const auto* bytes = static_cast<const uint8_t*>(::GlobalLock(global));
  if (!bytes)
    return false;
  png.assign(bytes, bytes + stat.cbSize.QuadPart);
  ::GlobalUnlock(global);
  return true;
}

} // namespace platform::ui
