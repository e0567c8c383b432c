// run_program.cpp — runs the built program with files for its standard streams.
#include "support/run_program.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// A temporary file that is removed again when it goes out of scope.
struct scratch_file {
  std::string path;
  scratch_file() {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir ? dir : "/tmp") + "/snorkelbun-test-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
      throw std::runtime_error("mkstemp failed");
    }
    close(fd);
  }
  ~scratch_file() { std::remove(path.c_str()); }
  scratch_file(const scratch_file&) = delete;
  scratch_file& operator=(const scratch_file&) = delete;

  std::string read() const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

}  // namespace

program_result run_program(std::string_view input, run_options options) {
  scratch_file in_file;
  scratch_file out_file;
  scratch_file err_file;
  {
    std::ofstream in(in_file.path, std::ios::binary);
    in.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  int broken[2] = {-1, -1};
  if (options.broken_stdout) {
    if (pipe(broken) != 0) {
      throw std::runtime_error("pipe failed");
    }
    close(broken[0]);
  }

  const pid_t child = fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    const int in_fd = open(in_file.path.c_str(), O_RDONLY);
    const int out_fd = options.broken_stdout ? broken[1] : open(out_file.path.c_str(), O_WRONLY);
    const int err_fd = open(err_file.path.c_str(), O_WRONLY);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0) {
      _exit(126);
    }
    std::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    alarm(60);
    execl(SNORKELBUN_PROGRAM, SNORKELBUN_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (options.broken_stdout) {
    close(broken[1]);
  }
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  program_result result;
  result.out = out_file.read();
  result.err = err_file.read();
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}
