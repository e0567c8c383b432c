// live_program.hpp — the program running while a test talks to it, through pipes or a terminal.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "support/child_process.hpp"

// Starts the program and lets the test wait for what it writes before typing the next answer,
// as a person at the console would. Through pipes, standard output and error are read apart;
// through a pseudo-terminal (a cooked, echoing terminal as a shell leaves it), all three
// standard streams are the terminal, and its "\r\n" line ends are read as "\n". As a job, the
// program is on the terminal as a shell's job is, in the terminal's foreground process group
// under a process that leads the session and waits for it, so that Ctrl-Z stops it; what the
// terminal says of it holds for a job too. With its errors apart, the program has standard input
// and output on the terminal and standard error on a pipe read apart, as after `2>log`; standard
// input is the terminal opened for reading and writing, as a shell opens it, or for reading
// only. The destructor kills a program that is still running.
class live_program {
 public:
  enum class wiring {
    pipes,
    terminal,
    job,
    terminal_errors_apart,
    read_only_terminal_errors_apart
  };

  explicit live_program(wiring how, const child_options& options = {});
  ~live_program();
  live_program(const live_program&) = delete;
  live_program& operator=(const live_program&) = delete;

  // Reads what the program writes until `text` has appeared after the place where the last
  // successful wait found its text. False when it has not appeared within `seconds`, when the
  // output ended first, or as soon as the program has slept for 2 s with its input all taken and
  // nothing more written: it then waits for an answer, and the text will not come.
  bool wait_for(std::string_view text, double seconds = 60);

  // Reads what the program writes until output() holds at least `size` bytes, then stops
  // reading. False when it does not within `seconds`, or the output ended first.
  bool wait_for_size(std::size_t size, double seconds = 60);

  // Writes `keys` to the program's input. On the terminal, "\r" is the Enter key and "\x03"
  // is Ctrl-C.
  void type(std::string_view keys);

  // Pipes: closes the writing end of the program's input, so that its input ends.
  void close_input();

  // Pipes: closes the reading end of the program's output, so that its next write fails.
  // Terminal: closes the terminal, as when its window is closed (a hang-up).
  void close_output();

  // Waits at most `seconds` for the program to end, reading what it writes meanwhile;
  // nothing when it is still running then.
  std::optional<child_end> wait_end(double seconds = 60);

  // The program's process.
  pid_t pid() const { return program_; }

  // Whether the program is stopped (by Ctrl-Z, say), as /proc shows it; always false where
  // /proc does not show it.
  bool stopped() const;

  // Terminal: whether it echoes what is typed (its ECHO setting, as the program has left it),
  // read from the terminal's other end, so that it can be read after the program has ended.
  // Always false through pipes, and once the terminal is closed.
  bool echoes() const;

  // Everything read from standard output (on the terminal, from the terminal) so far.
  const std::string& output() const { return output_; }
  // Everything read from standard error so far; always empty on the terminal, unless it is apart.
  const std::string& errors() const { return errors_; }

 private:
  // Reads whatever is ready within `seconds`; false when nothing more can come.
  bool read_some(double seconds);
  void take_output(std::string_view bytes);

  wiring how_;
  pid_t child_ = -1;
  // The program: the child, or as a job the child's child.
  pid_t program_ = -1;
  int input_ = -1;
  int output_fd_ = -1;
  int errors_fd_ = -1;
  // Terminal: a second descriptor of its other end, for echoes(), open until the end.
  int terminal_fd_ = -1;
  bool ended_ = false;
  bool pending_return_ = false;
  std::string output_;
  std::string errors_;
  std::size_t searched_from_ = 0;
};
