#pragma once
// Writes files crash-safely (engine::Storage::WriteFileAtomic: a private temporary file, fsync,
// rename, fsync of the folder) on one background thread, so that the thread asking never waits on
// the disk. Writes are done in the order they were asked for. A write asked for while an older
// write of the same file is still waiting replaces that one and takes its place at the back: only
// the newest content of a file is written. The outcome of every write done is kept until the
// asking thread collects it with TakeResults.
//
// Tickets number the writes asked for, from 1. Destroying the writer finishes every write still
// queued before its thread stops. Jobs done are kept with their buffers for the next writes, so a
// write asked for once the busiest moment so far has been met allocates nothing on the asking
// thread beyond what its arguments bring.
#include <condition_variable>
#include <cstdint>
#include <list>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SaveWriter {
 public:
  using Ticket = std::uint64_t;

  struct Result {
    Ticket ticket = 0;       // the newest write of the file that this one carried out
    bool ok = false;
    std::string reason;      // why it failed (the storage's short reason when it gave one)
    std::string message;     // the whole error line
  };

  SaveWriter();
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Queues `bytes` for `path` and returns its ticket.
  Ticket Write(const std::filesystem::path& path, std::string bytes);
  // The same with the content made on the writer thread by `render`, so that the asking thread
  // does not spend the time (an error it throws fails the write like a storage error).
  Ticket Write(const std::filesystem::path& path, std::function<std::string()> render);
  // True once the write of `ticket`, or a newer write of the same file that replaced it, is done
  // (written or failed).
  bool Done(Ticket ticket) const;
  // Blocks until Done(ticket).
  void WaitFor(Ticket ticket) const;
  // Blocks until nothing is queued or being written.
  void WaitForAll() const;
  // Moves the results gathered since the last call into `out` (appended, oldest first).
  void TakeResults(std::vector<Result>& out);

 private:
  struct Job {
    std::filesystem::path path;
    std::string bytes;
    std::function<std::string()> render;  // when set, makes `bytes` on the writer thread
    Ticket first = 0;  // the oldest ticket this job stands for
    Ticket last = 0;   // the ticket of its content
  };

  Ticket Queue(const std::filesystem::path& path, std::string bytes, std::function<std::string()> render);
  void Run();
  // The oldest ticket still queued or being written; none (the next ticket) when idle.
  Ticket OldestUnfinishedLocked() const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::list<Job> queue_;
  std::list<Job> spare_;  // jobs done, their buffers kept for the next writes
  Ticket running_ = 0;  // `first` of the job being written, 0 when none
  Ticket nextTicket_ = 1;
  std::vector<Result> results_;
  bool stopping_ = false;
  std::thread thread_;
};
