/*
 * Runs a program as a child process and gathers what it writes to stdout and stderr, along with
 * its exit status. The child's two streams go into pipes, which the parent drains together until
 * both close; only then does it wait for the child. A run ends early, by SIGKILL, when its time
 * limit passes or when the caller's condition on stderr holds. Helpers give each test an empty
 * folder and count lines of output.
 */
#include "tests/cli/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace cli_test {

ProgramRun RunProgram(const RunSetup& setup) {
  const std::string program = setup.program.empty() ? TIDEFIRE_EXE : setup.program;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), setup.args.begin(), setup.args.end());
  // These pointers refer to the strings in argv, so argv must not change before execv; the closing
  // null ends the list.
  std::vector<char*> cargs;
  for (std::string& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    ::umask(setup.umask);
    if (!setup.workingDir.empty() && ::chdir(setup.workingDir.c_str()) != 0) ::_exit(126);
    ::unsetenv("TIDEFIRE_ASSETS");
    ::execv(program.c_str(), cargs.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);

  ProgramRun run;
  const auto begin = std::chrono::steady_clock::now();
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (!run.stopped && elapsed > setup.limitS) {
      run.stopped = true;
      ::kill(pid, SIGKILL);
    }
    // The 100 ms timeout lets the limit be checked even while the child is silent.
    if (::poll(fds, 2, 100) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up is read too: leftover bytes come first, then the zero that closes this end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so the other stream can go on alone.
        fds[i].fd = -1;
        --open;
        continue;
      }
      sinks[i]->append(buf, static_cast<size_t>(n));
      if (i == 1 && setup.stopWhen && !run.stopped && setup.stopWhen(run.err)) {
        run.stopped = true;
        ::kill(pid, SIGKILL);
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal, as after SIGKILL, gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ProgramRun RunArgs(std::vector<std::string> args) {
  RunSetup setup;
  setup.args = std::move(args);
  return RunProgram(setup);
}

std::string FreshDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(TIDEFIRE_TEST_TMP) / name;
  namespace fs = std::filesystem;
  std::error_code ec;
  // An earlier run may have left a folder read-only; give its owner back the right to empty it.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  // Each folder is opened up before the increment descends into it; links are passed over, as
  // changing permissions would follow them to their target.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  ec.clear();
  fs::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  return dir.string();
}

int LineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  // An unfinished last line counts: "a\nb" gives 2, "a\n" gives 1 and empty text 0.
  return lines + (!text.empty() && text.back() != '\n');
}

}  // namespace cli_test
