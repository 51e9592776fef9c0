// The LZMA stream glue: raw LZMA1 between two TStreams, with the 5-byte properties header in
// front and no end marker, through liblzma's LZMA1EXT filter. An optional filter transforms
// the compressed bytes in place on their way in or out (the package key's scrambling), so no
// transformed copy of the compressed stream is ever made.
#pragma once

#include "ZUT/Base/streams.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// Transforms a buffer in place.
using TLzmaFilter = std::function<void(uint8_t* buffer, size_t count)>;
// Told how many source bytes the encoder has taken so far, after each piece it reads.
using TLzmaProgress = std::function<void(uint64_t consumed)>;

// What the codec's read and write callbacks work on.
struct TLZMAStreams {
  TLzmaFilter OutputFilter; // may be empty
  TStream* OutputStream = nullptr;
  TLzmaFilter InputFilter; // may be empty
  TStream* InputStream = nullptr;
};

// Codec results, numbered as the classic LZMA codec numbers them; callers show the number.
enum : int {
  lzmaOK = 0,
  lzmaErrorData = 1,        // truncated or damaged compressed data
  lzmaErrorMemory = 2,      // the codec could not get its memory
  lzmaErrorUnsupported = 4, // a properties header no LZMA1 decoder accepts
  lzmaErrorParameter = 5,   // encoder settings the codec refuses
  lzmaErrorWrite = 9,       // the output stream took fewer bytes than offered
};

// Compresses source from its position to its end into target at its position: the properties
// header, then the data, without an end marker. level is 0 to 9 (below 0 counts as 5).
// Returns a codec result; stream errors propagate as exceptions. onProgress, when given, runs
// on the calling thread after each piece of the source (64 KiB) is read.
int LzmaCompressStream(TStream& source, TStream& target, int level, const TLzmaFilter& outputFilter,
                       const TLzmaProgress& onProgress = {});

// Decompresses a properties header and raw LZMA1 data from source until expectedLength bytes
// have been written to target. Any properties header liblzma decodes is accepted (every
// lc/lp/pb with lc + lp at most 4, any dictionary size); an end marker right after the last
// byte does no harm. Returns a codec result: lzmaErrorData when the data ends early or is
// damaged (target then holds what was decoded before), lzmaErrorUnsupported for valid LZMA1
// properties beyond liblzma's lc + lp limit.
int LzmaDecompressStream(TStream& source, TStream& target, const TLzmaFilter& inputFilter,
                         uint64_t expectedLength);

// Raises EInvalidOperation "LZMA Error (%d)" for any result but lzmaOK.
void RaiseLzmaError(int result);
