// run_program.cpp — runs the built program with files for its standard streams.
#include "support/run_program.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "support/program_launcher.hpp"
#include "support/scratch_file.hpp"

program_result run_program(std::string_view input, run_options options) {
  const scratch_file in_file(input);
  const scratch_file out_file;
  const scratch_file err_file;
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
    char* const argv[] = {const_cast<char*>(SNORKELBUN_PROGRAM), nullptr};
    exec_launched(SNORKELBUN_PROGRAM, argv);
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
