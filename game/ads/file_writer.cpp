/*
 * Passes job nodes between lists under one mutex. Callers fill a node outside the lists and splice
 * it onto the tail of queue; the worker carries out the head without holding the lock, then moves
 * a write to spare_ or drops a read. Outcomes that have a callback go to done_, which Pump swaps
 * out and runs on its caller's thread. Flush and FlushReads block on drained_ until the worker has
 * caught up, then pump.
 */
#include "game/ads/file_writer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/storage.h"

namespace Tessel {

// worker_ is declared last, so the mutex, conditions and lists exist before the thread uses them.
FileWriter::FileWriter() : worker_([this] { Run(); }) {}

FileWriter::~FileWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so the worker cannot miss it between testing its condition and going to
    // sleep.
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void FileWriter::SaveAsync(std::string path, std::string_view text, OnComplete onComplete) {
  SaveAsync(std::move(path), Bytes(text.begin(), text.end()), std::move(onComplete));
}

void FileWriter::SaveAsync(std::string path, Bytes bytes, OnComplete onComplete) {
  std::list<Job> node;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock covers just the taking of a node; filling it, with its possible copies, does not
    // hold up the worker.
    node = TakeSpareLocked();
  }
  Job& job = node.front();
  job.read = false;
  job.item.path = std::move(path);
  job.item.bytes = std::move(bytes);
  job.item.onComplete = std::move(onComplete);
  Enqueue(std::move(node));
}

void FileWriter::SaveCopyAsync(std::string_view path, std::span<const std::uint8_t> bytes, OnComplete onComplete) {
  std::list<Job> node;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    node = TakeSpareLocked();
  }
  Job& job = node.front();
  job.read = false;
  // assign reuses the capacity left in a spare node, where a move would replace the buffer.
  job.item.path.assign(path);
  job.item.bytes.assign(bytes.begin(), bytes.end());
  job.item.onComplete = std::move(onComplete);
  Enqueue(std::move(node));
}

void FileWriter::LoadBinaryAsync(std::string path, OnLoaded onLoaded, std::uint64_t maxBytes) {
  std::list<Job> node(1);  // a job of its own: the kept ones are for writes
  Job& job = node.front();
  job.read = true;
  job.maxBytes = maxBytes;
  job.item.path = std::move(path);
  job.onLoaded = std::move(onLoaded);
  Enqueue(std::move(node));
}

void FileWriter::Reserve(std::size_t pathBytes, std::size_t contentBytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Put at the front because TakeSpareLocked takes from there, so the next write gets the reserved
  // buffers.
  Job& job = spare_.emplace_front();
  job.item.path.reserve(pathBytes);
  job.item.bytes.reserve(contentBytes);
  // Both vectors get room because Pump swaps them.
  done_.reserve(4);
  ready_.reserve(4);
}

std::list<FileWriter::Job> FileWriter::TakeSpareLocked() {
  std::list<Job> node;
  if (spare_.empty()) node.emplace_back();
  else node.splice(node.end(), spare_, spare_.begin());
  return node;
}

void FileWriter::Enqueue(std::list<Job> node) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue.splice(queue.end(), node);
  }
  wake_.notify_all();
}

void FileWriter::Completion::Run() {
  if (onLoaded) onLoaded(std::move(loaded), error);
  else if (onComplete) onComplete(error);
}

size_t FileWriter::pendingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue.size();
}

namespace {

std::optional<FileWriter::Bytes> ReadWhole(const std::string& path, std::uint64_t maxBytes, std::exception_ptr& error) {
  engine::FileRead read = engine::Storage::Read(path, maxBytes);
  if (!read.ok()) {
    error = std::make_exception_ptr(engine::StorageError(path, "cannot read: " + read.reason));
    return std::nullopt;
  }
  return FileWriter::Bytes(read.bytes.begin(), read.bytes.end());
}

}  // namespace

void FileWriter::Run() {
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue.empty(); });
      if (queue.empty()) return;  // stopping with nothing left
      // The pointer stays valid without the lock: appending to a std::list moves no node, and only
      // the worker removes the head.
      job = &queue.front();       // stays at the head (and in place) until carried out
    }
    Completion completion;
    if (job->read) {
      completion.loaded = ReadWhole(job->item.path, job->maxBytes, completion.error);
      completion.onLoaded = std::move(job->onLoaded);
      // A moved-from std::function has an unspecified state; clearing it ensures the node keeps no
      // captured objects.
      job->onLoaded = nullptr;
    } else {
      try {
        engine::Storage::WriteFileAtomic(
            job->item.path,
            std::string_view(reinterpret_cast<const char*>(job->item.bytes.data()), job->item.bytes.size()));
      } catch (...) {
        completion.error = std::current_exception();
      }
      completion.onComplete = std::move(job->item.onComplete);
      job->item.onComplete = nullptr;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Stored under the same lock that removes the job, so whoever sees the queue drained also
      // finds the completion in done_.
      if (completion.onComplete || completion.onLoaded) done_.push_back(std::move(completion));
      // Writes are kept for the next writes; a read (made at start-up) has no buffer worth keeping.
      const bool wasRead = job->read;
      if (wasRead) queue.pop_front();
      else spare_.splice(spare_.end(), queue, queue.begin());
      // A finished read may satisfy FlushReads while writes remain; Flush needs the queue empty.
      if (wasRead || queue.empty()) drained_.notify_all();
    }
  }
}

void FileWriter::Pump() {
  // A completion may queue more work or pump again; a nested pump runs its own list.
  std::vector<Completion> nested;
  // The outer call is still iterating over ready_, so a nested pump must not swap it.
  std::vector<Completion>& ready = pumping_ ? nested : ready_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_.empty()) return;  // the usual frame: nothing to do
    ready.swap(done_);
  }
  const bool outer = !pumping_;
  pumping_ = true;
  // Also runs when a completion throws; otherwise pumping_ would stay true and later pumps would
  // count as nested. Clearing keeps the capacity for reuse.
  struct Done {
    FileWriter& self;
    std::vector<Completion>& ran;
    bool outer;
    ~Done() {
      ran.clear();
      if (outer) self.pumping_ = false;
    }
  } done{*this, ready, outer};
  for (Completion& c : ready) c.Run();
}

void FileWriter::Flush() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    drained_.wait(lock, [this] { return queue.empty(); });
  }
  Pump();
}

void FileWriter::FlushReads() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    drained_.wait(lock, [this] {
      return std::none_of(queue.begin(), queue.end(), [](const Job& j) { return j.read; });
    });
  }
  Pump();
}

}  // namespace Tessel
