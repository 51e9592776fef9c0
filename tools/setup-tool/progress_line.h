// How setup-tool's long commands (build, pack, extract, verify, zip) report: a progress line
// on a terminal while they work, and one summary line when they are done.
#pragma once

#include "ZUT/Base/streams.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace setup_tool {

// "512 B", "12.3 KiB", "1.5 MiB", "2.0 GiB".
std::string HumanBytes(uint64_t bytes);
// The summary of a command that compresses: "OUT: 100.0 MiB in, 12.3 MiB out (12.3%), 4.2 s".
std::string CompressionSummary(const std::string& out, uint64_t inputBytes, uint64_t outputBytes,
                               double seconds);
// The summary of an extraction: "DIR: 12 files, 1048576 bytes (1.0 MiB) written, 0.3 s".
std::string ExtractionSummary(const std::string& dir, size_t files, uint64_t bytes, double seconds);

// The progress is drawn on standard error, rewritten in place, only when standard error is a
// terminal: scripts and logs get no control characters. A thread of its own redraws it four
// times a second, so the work only stores numbers (from any thread) and a burst of callbacks
// never floods the terminal. The summary goes to standard output, where scripts read it;
// quiet drops it and the progress with it.
class ProgressLine {
public:
  // label names the work on the line ("build"); total is the input's size in bytes.
  ProgressLine(std::string label, uint64_t total, bool quiet);
  // Clears the line, so that an error message after it starts on a clean one.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Input bytes done so far; shown up to the total.
  void SetDone(uint64_t done) { done_.store(done, std::memory_order_relaxed); }
  double Seconds() const;
  // Stops drawing and clears the line; later updates are ignored.
  void Clear();
  // Clears the line and prints the summary.
  void Finish(const std::string& summary);

private:
  void Redraw();
  void Draw();

  const std::string label_;
  const uint64_t total_;
  const bool quiet_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::atomic<uint64_t> done_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread drawer_; // only while a line is shown
};

// Reads a file for a reader that takes a stream, telling the line how far it has got.
class ProgressFileStream : public TStream {
public:
  ProgressFileStream(std::u16string_view fileName, ProgressLine& progress)
      : file_(fileName, fmOpenRead | fmShareDenyWrite), progress_(progress) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override { return file_.Write(buffer, count); }
  int64_t Seek(int64_t offset, SeekOrigin origin) override { return file_.Seek(offset, origin); }
  int64_t Size() override { return file_.Size(); }

private:
  TFileStream file_;
  ProgressLine& progress_;
};

} // namespace setup_tool
