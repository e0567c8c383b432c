// run_program.cpp — runs the built program with files for its standard streams.
#include "support/run_program.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "support/child_process.hpp"
#include "support/lock_warning.hpp"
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
  const int in_fd = open(in_file.path.c_str(), O_RDONLY | O_CLOEXEC);
  const int out_fd =
      options.broken_stdout ? broken[1] : open(out_file.path.c_str(), O_WRONLY | O_CLOEXEC);
  const int err_fd = open(err_file.path.c_str(), O_WRONLY | O_CLOEXEC);
  if (in_fd < 0 || out_fd < 0 || err_fd < 0) {
    throw std::runtime_error("opening the scratch files failed");
  }
  child_options child;
  child.arguments = options.arguments;
  child.ignore_sigpipe = options.ignore_sigpipe;
  const pid_t pid = start_program({in_fd, out_fd, err_fd}, child);
  for (const int fd : {in_fd, out_fd, err_fd}) {
    close(fd);
  }
  const child_end end = wait_program(pid);
  program_result result;
  result.out = out_file.read();
  result.err = without_lock_warning(err_file.read());
  result.status = end.status;
  return result;
}
