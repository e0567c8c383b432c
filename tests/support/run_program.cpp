// run_program.cpp — runs the built program with files for its standard streams.
#include "support/run_program.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "support/child_process.hpp"
#include "support/full_device.hpp"
#include "support/lock_warning.hpp"
#include "support/scratch_file.hpp"

// Gives the program scratch files, or the special streams the options ask for, as its standard
// streams, waits for its end, and only then reads back what it wrote. Since output goes to files,
// the program cannot block on a full pipe while nobody reads. The scratch files vanish on return,
// so the result holds copies of their text.
program_result run_program(std::string_view input, run_options options) {
  const scratch_file in_file(input);
  const scratch_file out_file;
  const scratch_file err_file;
  int in_fd = -1;
  switch (options.in) {
    case input_stream::file:
      in_fd = open(in_file.path.c_str(), O_RDONLY | O_CLOEXEC);
      break;
    case input_stream::directory:
      // Opening a directory read-only succeeds; it is the program's later read that fails.
      in_fd = open("/", O_RDONLY | O_CLOEXEC);
      break;
    // The descriptor stays -1, which stands for a closed stream from here on.
    case input_stream::closed:
      break;
  }
  int out_fd = -1;
  switch (options.out) {
    case output_stream::file:
      out_fd = open(out_file.path.c_str(), O_WRONLY | O_CLOEXEC);
      break;
    case output_stream::full_device:
      out_fd = open(full_device_path, O_WRONLY | O_CLOEXEC);
      break;
    case output_stream::broken_pipe: {
      int broken[2] = {-1, -1};
      if (pipe(broken) != 0) {
        throw std::runtime_error("pipe failed");
      }
      // With no reader left, a write raises SIGPIPE, or fails with EPIPE where that signal is
      // ignored.
      close(broken[0]);
      out_fd = broken[1];
      break;
    }
    case output_stream::closed:
      break;
  }
  const int err_fd = open(err_file.path.c_str(), O_WRONLY | O_CLOEXEC);
  // A descriptor of -1 is an error only where the options did not ask for a closed stream.
  if ((in_fd < 0 && options.in != input_stream::closed) ||
      (out_fd < 0 && options.out != output_stream::closed) || err_fd < 0) {
    throw std::runtime_error("opening the program's standard streams failed");
  }
  child_options child;
  child.arguments = options.arguments;
  child.ignore_sigpipe = options.ignore_sigpipe;
  const pid_t pid = start_program({in_fd, out_fd, err_fd}, child);
  for (const int fd : {in_fd, out_fd, err_fd}) {
    if (fd >= 0) {
      close(fd);
    }
  }
  const child_end end = wait_program(pid);
  program_result result;
  result.out = out_file.read();
  result.err = without_lock_warning(err_file.read());
  result.status = end.status;
  return result;
}
