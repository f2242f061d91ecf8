#pragma once
// Ordered asynchronous file work on one worker thread, with every completion handed back to the
// main thread.
//
// Writes queued with SaveAsync are carried out one at a time in the order they were queued, so a
// later write to the same path always wins. Each write replaces its file crash-safely (temporary
// file beside it, flushed, renamed over). Whole-file reads queued with LoadBinaryAsync run on the
// same worker, in queue order with the writes.
//
// Completions never run on the worker: they wait until the owner calls Pump() from the main thread
// (the advertisement manager does so once per frame). Flush() waits for the queue to drain and then
// pumps, for tear-down and tests.
//
// Write jobs carried out are kept with their buffers for the next writes: once the busiest moment so
// far has been met (or Reserve has made room ahead), SaveCopyAsync and Pump allocate nothing (a path
// or content longer than any before grows its buffer).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Tessel {

class FileWriter {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // Called with the error that occurred, or none.
  using OnComplete = std::function<void(std::exception_ptr)>;
  // Called with the bytes read (none when the file could not be opened) and the error, or none.
  using OnLoaded = std::function<void(std::optional<Bytes>, std::exception_ptr)>;

  struct Item {
    std::string path;
    Bytes bytes;
    OnComplete onComplete;
  };

  FileWriter();
  // Finishes the queued work (without running completions that were not pumped) and stops the worker.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // The text as UTF-8 bytes.
  void SaveAsync(std::string path, std::string_view text, OnComplete onComplete);
  void SaveAsync(std::string path, Bytes bytes, OnComplete onComplete);
  // The same with `path` and `bytes` copied into the storage of a job carried out before.
  void SaveCopyAsync(std::string_view path, std::span<const std::uint8_t> bytes, OnComplete onComplete);
  // Keeps a job ready with room for a path of `pathBytes` and content of `contentBytes`, so that the
  // first SaveCopyAsync within those sizes allocates nothing either.
  void Reserve(std::size_t pathBytes, std::size_t contentBytes);
  // Reads a whole file. A file larger than `maxBytes`, a folder or a device is refused before
  // anything is read: the completion gets no bytes and the error.
  void LoadBinaryAsync(std::string path, OnLoaded onLoaded, std::uint64_t maxBytes = kDefaultReadLimit);
  static constexpr std::uint64_t kDefaultReadLimit = 64ull << 20;

  // Runs the completions that are ready, in the order their jobs were queued. Main thread only.
  void Pump();
  // Waits until every queued job has been carried out, then pumps.
  void Flush();
  // Waits until every queued read (and every job queued before it) has been carried out, then pumps:
  // what was read is handed over now, while later writes go on in the background.
  void FlushReads();
  // Jobs queued and not yet carried out by the worker.
  size_t pendingCount() const;

 private:
  struct Job {
    bool read = false;
    std::uint64_t maxBytes = kDefaultReadLimit;
    Item item;
    OnLoaded onLoaded;
  };
  // A job's outcome, waiting for the main thread.
  struct Completion {
    OnComplete onComplete;
    OnLoaded onLoaded;
    std::optional<Bytes> loaded;
    std::exception_ptr error;
    void Run();
  };
  // A job node of `spare_` (a new one when none is left), to be filled and then queued.
  std::list<Job> TakeSpareLocked();
  void Enqueue(std::list<Job> node);
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::list<Job> queue;                // head = the job being carried out
  std::list<Job> spare_;               // jobs carried out, their buffers kept for the next ones
  std::vector<Completion> done_;       // completions waiting for the main thread
  std::vector<Completion> ready_;      // the completions Pump is running
  bool pumping_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace Tessel
