/*
 * Hands file writes to one background thread through a queue guarded by mutex_. Queue numbers each
 * write and merges it with a waiting one for the same path; Run takes jobs from the front, writes
 * them with the lock released and stores a Result. Done and WaitFor compare a ticket with the
 * oldest unfinished one, and changed_ wakes both the writer and the waiters.
 */
#include "game/data/save_writer.h"

#include <algorithm>
#include <exception>

#include "engine/core/storage.h"

// Run uses the other members at once, so thread_ has to stay the last one declared.
SaveWriter::SaveWriter() : thread_([this] { Run(); }) {}

SaveWriter::~SaveWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

SaveWriter::Ticket SaveWriter::Write(const std::filesystem::path& path, std::string bytes) {
  return Queue(path, std::move(bytes), nullptr);
}

SaveWriter::Ticket SaveWriter::Write(const std::filesystem::path& path, std::function<std::string()> render) {
  return Queue(path, std::string(), std::move(render));
}

SaveWriter::Ticket SaveWriter::Queue(const std::filesystem::path& path, std::string bytes,
                                     std::function<std::string()> render) {
  Ticket ticket;
  {
    std::lock_guard lock(mutex_);
    ticket = nextTicket_++;
    std::list<Job> node;
    if (spare_.empty()) node.emplace_back();
    else node.splice(node.end(), spare_, spare_.begin());
    Job& job = node.front();
    job.path = path;
    job.bytes = std::move(bytes);
    job.render = std::move(render);
    job.first = job.last = ticket;
    auto same = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == path; });
    if (same != queue_.end()) {
      // The new job also answers for the tickets it replaces: if 5 replaces a waiting 3, first is
      // 3 and last is 5, so 3 stays unfinished until 5 is carried out.
      job.first = same->first;
      same->render = nullptr;
      spare_.splice(spare_.end(), queue_, same);
    }
    queue_.splice(queue_.end(), node);
  }
  changed_.notify_all();
  return ticket;
}

SaveWriter::Ticket SaveWriter::OldestUnfinishedLocked() const {
  Ticket oldest = running_ != 0 ? running_ : nextTicket_;
  // The whole queue is scanned because a merged job goes to the back yet can carry the oldest
  // ticket.
  for (const Job& j : queue_) oldest = std::min(oldest, j.first);
  return oldest;
}

bool SaveWriter::Done(Ticket ticket) const {
  std::lock_guard lock(mutex_);
  return ticket < OldestUnfinishedLocked();
}

void SaveWriter::WaitFor(Ticket ticket) const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return ticket < OldestUnfinishedLocked(); });
}

void SaveWriter::WaitForAll() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

void SaveWriter::TakeResults(std::vector<Result>& out) {
  std::lock_guard lock(mutex_);
  for (Result& r : results_) out.push_back(std::move(r));
  results_.clear();
}

void SaveWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and every queued write is done
    std::list<Job> current;
    current.splice(current.end(), queue_, queue_.begin());
    Job& job = current.front();
    // The job has left the queue, so running_ keeps its tickets unfinished while the lock is
    // released.
    running_ = job.first;
    lock.unlock();

    Result result;
    result.ticket = job.last;
    try {
      if (job.render) job.bytes = job.render();
      engine::Storage::WriteFileAtomic(job.path, job.bytes);
      result.ok = true;
    } catch (const engine::StorageError& e) {
      result.reason = e.reason();
      result.message = e.what();
    } catch (const std::exception& e) {
      result.reason = e.what();
      result.message = e.what();
    }

    job.render = nullptr;
    lock.lock();
    running_ = 0;
    spare_.splice(spare_.end(), current);
    results_.push_back(std::move(result));
    changed_.notify_all();
  }
}
