// console.hpp — the console the dialogue talks through: printed texts, prompted reads, errors.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "secrets/locked_pages.hpp"

// The longest answer the program takes, 16 MiB, its line feed not counted.
inline constexpr std::size_t longest_answer = std::size_t{16} << 20;

// How much the console holds, and takes. An answer of up to `answer_limit` bytes is taken whole;
// a longer one is read to its end and dropped. The input is read in blocks, unless
// `one_line_at_a_time` is set: then no read takes a byte past the line feed of the line it reads
// (read_within_line), and whatever follows that line is left to whoever reads the input next.
struct console_limits {
  std::size_t buffer_size = std::size_t{64} * 1024;
  std::size_t answer_limit = longest_answer;
  bool one_line_at_a_time = false;
};

// What a prompted read gives.
enum class reply_kind {
  line,      // an answer, in `text`
  too_long,  // an answer longer than the longest one taken, read to its end and dropped
  over,      // the input ended, could not be read, or the output can no longer be written
};
struct reply {
  reply_kind kind;
  // The answer without its line feed. It points into the console's input buffer and stays
  // valid until the next read, which wipes it.
  std::string_view text;
};

// One piece of a printed text: a constant text, or a secret (a span of the program's own memory)
// that the console wipes from where it stands as soon as it has taken it, copied into its output
// buffer or written.
class text_piece {
 public:
  // Implicit, so that a list of pieces reads as the texts and spans it is made of.
  // cppcheck-suppress noExplicitConstructor
  constexpr text_piece(std::string_view text) : text_(text) {}
  // cppcheck-suppress noExplicitConstructor
  constexpr text_piece(const char* text) : text_(text) {}
  // cppcheck-suppress noExplicitConstructor
  constexpr text_piece(std::span<char> secret)
      : text_(secret.data(), secret.size()), secret_(secret.data()) {}

  std::string_view text() const { return text_; }
  // The piece's own bytes, to be wiped once taken, or nothing for a constant text.
  std::span<char> secret() const {
    return secret_ != nullptr ? std::span<char>(secret_, text_.size()) : std::span<char>();
  }

 private:
  std::string_view text_;
  char* secret_ = nullptr;
};

// The descriptors a console reads its answers from and writes to.
struct descriptors {
  int in;
  int out;
  int err;
};

// The console over three file descriptors: the input read in blocks into a buffer of its own,
// the output collected in a buffer of its own and written when a prompt needs to be seen (or
// the buffer is full), and the error stream written at once. Interrupted calls, short writes and
// non-blocking descriptors are handled (descriptor_io). Every byte of an answer or of written
// output is wiped from the buffers once it has been handed out or written: output to a pipe, a
// terminal or a socket goes 4 KiB at a time, each part wiped once taken. Both buffers are
// secret_bytes, in locked pages of their own that are wiped when freed. The input buffer grows
// for a long answer and goes back to its usual size at the next read, the large one being freed
// then.
class console {
 public:
  explicit console(descriptors fds, const console_limits& limits = {});
  ~console();
  console(const console&) = delete;
  console& operator=(const console&) = delete;

  // Writes `text` and one line feed to the output. Output is buffered; the next prompt makes it
  // visible.
  void print_text(std::string_view text);
  // Writes the pieces one after another as one printed text, followed by one line feed. A secret
  // piece is wiped where it stands once taken; one larger than the output buffer is written
  // straight from there, each part wiped as soon as it is written.
  void print_text(std::initializer_list<text_piece> pieces);

  // Wipes the answer handed out last, writes `prompt` unchanged and makes it visible at once,
  // then reads one line: nothing is trimmed, so a carriage return stays part of the answer
  // (but for one right before the line feed where "\r\n" ends lines, carriage_return_ends_lines:
  // Windows), and a last line without a line feed counts as a line. The reply is over at the end of
  // input, after a read error, and when the output can no longer be written (found when the prompt
  // is made visible, before any wait for input): in each case the dialogue is over.
  reply prompted_read(std::string_view prompt);

  // Wipes the answer handed out last, as the next prompt would: once the program has made what
  // it needs of an answer, it is no longer in the input buffer. Its reply's text then reads as
  // zeros.
  void forget_answer();

  // Writes `text` and a line feed to the error stream at once: a hint on why an answer was not
  // taken, or why the program stops. The answer handed out last is wiped first (forget_answer),
  // since the error stream may block for as long as its reader wishes. A failure there is
  // ignored.
  void print_error(std::string_view text);
  // Writes the pieces one after another as one error line, followed by one line feed.
  void print_error(std::initializer_list<std::string_view> pieces);

  // Writes what the output buffer holds. False once writing has failed.
  bool flush();

  // True once writing to the output has failed (a closed pipe, a full disk, a hung-up terminal).
  bool output_failed() const { return output_error_ != 0; }
  // The errno of the write that failed, or 0 when every write succeeded.
  int write_error() const { return output_error_; }
  // The errno of the read that failed, or 0 when every read succeeded.
  int read_error() const { return read_error_; }

 private:
  void write(const text_piece& piece);
  reply read_line();
  void shrink_to_usual_size();
  std::optional<std::size_t> read_input(std::span<char> room);
  void make_room();
  reply drop_long_line();

  int in_fd_;
  int out_fd_;
  // The most one write() to the output is handed of the output buffer or a secret piece
  // (wiped_part_for).
  std::size_t out_part_;
  int err_fd_;
  console_limits limits_;

  // in_[begin_, end_) has been read and not handed out, and holds no line feed before
  // in_[scanned_]; in_[handed_, begin_) is the last line handed out, with its line feed, to be
  // wiped at the next prompt. Everything before in_[handed_] is wiped.
  secret_bytes in_;
  std::size_t handed_ = 0;
  std::size_t begin_ = 0;
  std::size_t scanned_ = 0;
  std::size_t end_ = 0;
  bool input_ended_ = false;
  int read_error_ = 0;

  secret_bytes out_;
  std::size_t out_used_ = 0;
  int output_error_ = 0;
};
