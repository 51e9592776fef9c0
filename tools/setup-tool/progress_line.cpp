#include "progress_line.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <unistd.h>

namespace setup_tool {
namespace {

// Four redraws a second: often enough to see it move, rare enough to cost nothing.
constexpr std::chrono::milliseconds RedrawInterval{250};

std::string TimeText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

} // namespace

std::string HumanBytes(uint64_t bytes) {
  if (bytes < 1024)
    return std::to_string(bytes) + " B";
  static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

std::string CompressionSummary(const std::string& out, uint64_t inputBytes, uint64_t outputBytes,
                               double seconds) {
  char ratio[32] = "-";
  if (inputBytes > 0)
    std::snprintf(ratio, sizeof ratio, "%.1f%%",
                  100.0 * static_cast<double>(outputBytes) / static_cast<double>(inputBytes));
  return out + ": " + HumanBytes(inputBytes) + " in, " + HumanBytes(outputBytes) + " out (" +
         ratio + "), " + TimeText(seconds);
}

std::string ExtractionSummary(const std::string& dir, size_t files, uint64_t bytes,
                              double seconds) {
  return dir + ": " + std::to_string(files) + (files == 1 ? " file, " : " files, ") +
         std::to_string(bytes) + " bytes (" + HumanBytes(bytes) + ") written, " + TimeText(seconds);
}

ProgressLine::ProgressLine(std::string label, uint64_t total, bool quiet)
    : label_(std::move(label)), total_(total), quiet_(quiet) {
  if (quiet_ || !isatty(STDERR_FILENO))
    return;
  Draw(); // at once: even a short run shows what it is doing
  drawer_ = std::thread([this] { Redraw(); });
}

ProgressLine::~ProgressLine() {
  Clear();
}

double ProgressLine::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressLine::Redraw() {
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, RedrawInterval, [this] { return stopping_; }))
    Draw();
}

void ProgressLine::Draw() {
  uint64_t done = std::min(done_.load(std::memory_order_relaxed), total_);
  double seconds = Seconds();
  int percent = total_ > 0 ? static_cast<int>(done * 100 / total_) : 0;
  std::string rate =
      seconds > 0 ? HumanBytes(static_cast<uint64_t>(static_cast<double>(done) / seconds)) : "-";
  // "\r" and erase-to-end: the new text replaces the old whatever their lengths.
  std::fprintf(stderr, "\r%s %3d%%  %s / %s  %s/s\x1b[K", label_.c_str(), percent,
               HumanBytes(done).c_str(), HumanBytes(total_).c_str(), rate.c_str());
  std::fflush(stderr);
}

void ProgressLine::Clear() {
  if (!drawer_.joinable())
    return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  drawer_.join();
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}

void ProgressLine::Finish(const std::string& summary) {
  Clear();
  if (quiet_)
    return;
  std::fprintf(stdout, "%s\n", summary.c_str());
  std::fflush(stdout);
}

size_t ProgressFileStream::Read(void* buffer, size_t count) {
  size_t n = file_.Read(buffer, count);
  progress_.SetDone(static_cast<uint64_t>(file_.Position()));
  return n;
}

} // namespace setup_tool
