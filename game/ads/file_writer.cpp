#include "game/ads/file_writer.h"

#include <stdexcept>
#include <utility>

#include "engine/core/storage.h"

namespace Tessel {

FileWriter::FileWriter() : worker_([this] { Run(); }) {}

FileWriter::~FileWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void FileWriter::SaveAsync(std::string path, std::string_view text, OnComplete onComplete) {
  SaveAsync(std::move(path), Bytes(text.begin(), text.end()), std::move(onComplete));
}

void FileWriter::SaveAsync(std::string path, Bytes bytes, OnComplete onComplete) {
  Job job;
  job.item = Item{std::move(path), std::move(bytes), std::move(onComplete)};
  Enqueue(std::move(job));
}

void FileWriter::LoadBinaryAsync(std::string path, OnLoaded onLoaded, std::uint64_t maxBytes) {
  Job job;
  job.read = true;
  job.maxBytes = maxBytes;
  job.item.path = std::move(path);
  job.onLoaded = std::move(onLoaded);
  Enqueue(std::move(job));
}

void FileWriter::Enqueue(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue.push_back(std::move(job));
  }
  wake_.notify_all();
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
      job = &queue.front();       // stays at the head (and in place) until carried out
    }
    std::function<void()> completion;
    if (job->read) {
      std::exception_ptr error;
      std::optional<Bytes> bytes = ReadWhole(job->item.path, job->maxBytes, error);
      if (job->onLoaded)
        completion = [cb = std::move(job->onLoaded), b = std::move(bytes), error]() mutable { cb(std::move(b), error); };
    } else {
      std::exception_ptr error;
      try {
        engine::Storage::WriteFileAtomic(
            job->item.path,
            std::string_view(reinterpret_cast<const char*>(job->item.bytes.data()), job->item.bytes.size()));
      } catch (...) {
        error = std::current_exception();
      }
      if (job->item.onComplete) completion = [cb = std::move(job->item.onComplete), error] { cb(error); };
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (completion) done_.push_back(std::move(completion));
      queue.pop_front();
      if (queue.empty()) drained_.notify_all();
    }
  }
}

void FileWriter::Pump() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_.empty()) return;  // the usual frame: nothing to do, nothing allocated
    ready.swap(done_);
  }
  for (auto& f : ready) f();  // a completion may queue more work or pump again
}

void FileWriter::Flush() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    drained_.wait(lock, [this] { return queue.empty(); });
  }
  Pump();
}

}  // namespace Tessel
