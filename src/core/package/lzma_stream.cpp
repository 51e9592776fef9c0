#include "core/package/lzma_stream.h"

#include "ZUT/Base/format.h"

#include <algorithm>
#include <cstdlib>
#include <lzma.h>
#include <memory>
#include <vector>

namespace {

constexpr size_t BufferSize = 64 * 1024;
constexpr size_t PropertiesSize = 5;

int ResultOf(lzma_ret ret, bool encoding) {
  switch (ret) {
  case LZMA_OK:
  case LZMA_STREAM_END:
    return lzmaOK;
  case LZMA_MEM_ERROR:
  case LZMA_MEMLIMIT_ERROR:
    return lzmaErrorMemory;
  case LZMA_OPTIONS_ERROR:
    return encoding ? lzmaErrorParameter : lzmaErrorUnsupported;
  case LZMA_PROG_ERROR:
    return lzmaErrorParameter;
  default: // LZMA_DATA_ERROR, LZMA_BUF_ERROR (no progress), LZMA_FORMAT_ERROR
    return lzmaErrorData;
  }
}

// The read callback: up to count bytes, filtered as read; 0 only at the end of the input.
size_t ReadInput(const TLZMAStreams& streams, uint8_t* buffer, size_t count) {
  size_t n = streams.InputStream->Read(buffer, count);
  if (n > 0 && streams.InputFilter)
    streams.InputFilter(buffer, n);
  return n;
}

// The write callback: filters the buffer in place and writes it; returns the count written.
size_t WriteOutput(const TLZMAStreams& streams, uint8_t* buffer, size_t count) {
  if (streams.OutputFilter)
    streams.OutputFilter(buffer, count);
  size_t written = 0;
  while (written < count) {
    size_t n = streams.OutputStream->Write(buffer + written, count - written);
    if (n == 0)
      break;
    written += n;
  }
  return written;
}

// The settings the classic LZMA encoder derives from a compression level, single-threaded.
lzma_options_lzma EncoderOptions(int level) {
  if (level < 0)
    level = 5;
  lzma_options_lzma o{};
  o.dict_size = level <= 5 ? 1u << (2 * level + 14) : level == 6 ? 1u << 25 : 1u << 26;
  o.lc = 3;
  o.lp = 0;
  o.pb = 2;
  bool fast = level < 5;
  o.mode = fast ? LZMA_MODE_FAST : LZMA_MODE_NORMAL;
  o.mf = fast ? LZMA_MF_HC4 : LZMA_MF_BT4;
  o.nice_len = level < 7 ? 32 : 64;
  o.depth = 16 + o.nice_len / 2;
  if (fast)
    o.depth /= 2;
  // No end marker: the reader knows the length from the package header.
  o.ext_flags = 0;
  return o;
}

struct StreamEnd {
  void operator()(lzma_stream* s) const { lzma_end(s); }
};

} // namespace

void RaiseLzmaError(int result) {
  if (result != lzmaOK)
    throw EInvalidOperation(zut::Format(u"LZMA Error (%d)", {result}));
}

int LzmaCompressStream(TStream& source, TStream& target, int level, const TLzmaFilter& outputFilter,
                       const TLzmaProgress& onProgress) {
  TLZMAStreams streams{outputFilter, &target, {}, &source};
  lzma_options_lzma options = EncoderOptions(level);
  lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

  uint8_t properties[PropertiesSize];
  if (lzma_ret ret = lzma_properties_encode(filters, properties); ret != LZMA_OK)
    return ResultOf(ret, true);
  if (WriteOutput(streams, properties, PropertiesSize) != PropertiesSize)
    return lzmaErrorWrite;

  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_ret ret = lzma_raw_encoder(&strm, filters); ret != LZMA_OK) {
    lzma_end(&strm);
    return ResultOf(ret, true);
  }
  std::unique_ptr<lzma_stream, StreamEnd> guard(&strm);
  std::vector<uint8_t> in(BufferSize), out(BufferSize);
  bool inputEnded = false;
  uint64_t consumed = 0;
  strm.next_out = out.data();
  strm.avail_out = out.size();
  for (;;) {
    if (strm.avail_in == 0 && !inputEnded) {
      strm.next_in = in.data();
      strm.avail_in = ReadInput(streams, in.data(), in.size());
      inputEnded = strm.avail_in == 0;
      consumed += strm.avail_in;
      if (onProgress && !inputEnded)
        onProgress(consumed);
    }
    lzma_ret ret = lzma_code(&strm, inputEnded ? LZMA_FINISH : LZMA_RUN);
    if (ret != LZMA_OK && ret != LZMA_STREAM_END)
      return ResultOf(ret, true);
    if (strm.avail_out == 0 || ret == LZMA_STREAM_END) {
      size_t produced = out.size() - strm.avail_out;
      if (WriteOutput(streams, out.data(), produced) != produced)
        return lzmaErrorWrite;
      strm.next_out = out.data();
      strm.avail_out = out.size();
    }
    if (ret == LZMA_STREAM_END)
      return lzmaOK;
  }
}

int LzmaDecompressStream(TStream& source, TStream& target, const TLzmaFilter& inputFilter,
                         uint64_t expectedLength) {
  TLZMAStreams streams{{}, &target, inputFilter, &source};

  uint8_t properties[PropertiesSize];
  size_t got = 0;
  while (got < PropertiesSize) {
    size_t n = ReadInput(streams, properties + got, PropertiesSize - got);
    if (n == 0)
      return lzmaErrorData;
    got += n;
  }
  // lc, lp and pb packed as (pb * 5 + lp) * 9 + lc with lc < 9, lp < 5, pb < 5: a larger
  // byte is no properties header at all, so the data is damaged. Valid values that liblzma
  // does not decode (lc + lp above 4) are unsupported properties.
  if (properties[0] >= 9 * 5 * 5)
    return lzmaErrorData;
  lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_ret ret = lzma_properties_decode(&filters[0], nullptr, properties, PropertiesSize);
      ret != LZMA_OK)
    return ResultOf(ret, false);
  // liblzma allocates the options with the default allocator, malloc.
  std::unique_ptr<lzma_options_lzma, decltype(&std::free)> options(
      static_cast<lzma_options_lzma*>(filters[0].options), &std::free);
  // A dictionary larger than the whole output is never used; capping it keeps a damaged
  // header from making the decoder reserve up to 4 GiB.
  uint64_t largestUseful = std::max<uint64_t>(expectedLength, LZMA_DICT_SIZE_MIN);
  options->dict_size = static_cast<uint32_t>(std::max<uint64_t>(
      std::min<uint64_t>(options->dict_size, largestUseful), LZMA_DICT_SIZE_MIN));
  options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  lzma_set_ext_size(*options, expectedLength);

  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_ret ret = lzma_raw_decoder(&strm, filters); ret != LZMA_OK) {
    lzma_end(&strm);
    return ResultOf(ret, false);
  }
  std::unique_ptr<lzma_stream, StreamEnd> guard(&strm);
  std::vector<uint8_t> in(BufferSize), out(BufferSize);
  uint64_t remaining = expectedLength;
  bool inputEnded = false;
  while (remaining > 0) {
    if (strm.avail_in == 0 && !inputEnded) {
      strm.next_in = in.data();
      strm.avail_in = ReadInput(streams, in.data(), in.size());
      inputEnded = strm.avail_in == 0;
    }
    size_t inBefore = strm.avail_in;
    size_t want = static_cast<size_t>(std::min<uint64_t>(remaining, out.size()));
    strm.next_out = out.data();
    strm.avail_out = want;
    // Finishing tells the decoder that no more input will come; with the known length it
    // then stops exactly at the last expected byte.
    lzma_ret ret = lzma_code(&strm, inputEnded ? LZMA_FINISH : LZMA_RUN);
    size_t produced = want - strm.avail_out;
    if (produced > 0) {
      target.WriteBuffer(out.data(), produced);
      remaining -= produced;
    }
    if (remaining == 0)
      break;
    if (ret == LZMA_STREAM_END) // the data ended before the expected length
      return lzmaErrorData;
    if (ret != LZMA_OK)
      return ResultOf(ret, false);
    if (produced == 0 && strm.avail_in == inBefore) // no progress: the input is used up
      return lzmaErrorData;
  }
  return lzmaOK;
}
