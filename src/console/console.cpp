// console.cpp — printed texts, prompted reads and error lines over the three descriptors.
#include "console/console.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/descriptor_io.hpp"
#include "secrets/wipe.hpp"

namespace {

// Buffers of at least one byte: a read into no room would look like the end of the input.
console_limits usable(console_limits limits) {
  limits.buffer_size = std::max<std::size_t>(limits.buffer_size, 1);
  return limits;
}

}  // namespace

console::console(descriptors fds, const console_limits& limits)
    : in_fd_(fds.in),
      out_fd_(fds.out),
      out_part_(wiped_part_for(fds.out)),
      err_fd_(fds.err),
      limits_(usable(limits)),
      in_(limits_.buffer_size),
      out_(limits_.buffer_size) {}

console::~console() {
  flush();
}

void console::write(const text_piece& piece) {
  const std::string_view bytes = piece.text();
  const std::span<char> secret = piece.secret();
  if (bytes.size() > out_.size() - out_used_) {
    flush();
  }
  if (!output_failed() && bytes.size() >= out_.size()) {
    output_error_ =
        secret.empty() ? write_all(out_fd_, bytes) : write_all_and_wipe(out_fd_, secret, out_part_);
    return;
  }
  if (!output_failed() && !bytes.empty()) {
    std::memcpy(out_.data() + out_used_, bytes.data(), bytes.size());
    out_used_ += bytes.size();
  }
  wipe(secret);
}

// The buffer holds the pieces of passwords copied into it: it is wiped part by part as write()
// takes it, as a long secret piece is.
bool console::flush() {
  if (out_used_ > 0) {
    const std::span<char> held(out_.data(), out_used_);
    if (output_failed()) {
      wipe(held);
    } else {
      output_error_ = write_all_and_wipe(out_fd_, held, out_part_);
    }
    out_used_ = 0;
  }
  return !output_failed();
}

void console::print_text(std::initializer_list<text_piece> pieces) {
  for (const text_piece& piece : pieces) {
    write(piece);
  }
  write("\n");
}

void console::print_text(std::string_view text) {
  print_text({text_piece(text)});
}

void console::forget_answer() {
  wipe(in_.data() + handed_, begin_ - handed_);
  handed_ = begin_;
}

reply console::prompted_read(std::string_view prompt) {
  forget_answer();
  write(prompt);
  if (!flush()) {
    return {reply_kind::over, {}};
  }
  return read_line();
}

// The buffer keeps its usual size between answers: after a long answer, what is left unread is
// moved into a buffer of that size, and the large one is freed.
void console::shrink_to_usual_size() {
  if (begin_ == end_) {
    handed_ = begin_ = scanned_ = end_ = 0;
  }
  if (in_.size() > limits_.buffer_size && end_ - begin_ <= limits_.buffer_size) {
    secret_bytes usual(limits_.buffer_size);
    std::memcpy(usual.data(), in_.data() + begin_, end_ - begin_);
    in_.swap(usual);
    end_ -= begin_;
    scanned_ -= begin_;
    handed_ = begin_ = 0;
  }
}

// Hands out the next line of the buffer, reading more until one is there: an answer longer than
// the limit is dropped (drop_long_line), and at the end of the input what is left counts as a
// last line.
reply console::read_line() {
  shrink_to_usual_size();
  for (;;) {
    const char* const start = in_.data() + scanned_;
    const void* const found = std::memchr(start, '\n', end_ - scanned_);
    if (found != nullptr) {
      const std::size_t line_end =
          scanned_ + static_cast<std::size_t>(static_cast<const char*>(found) - start);
      const std::size_t length = line_end - begin_;
      const bool crlf = carriage_return_ends_lines && length > 0 && in_[line_end - 1] == '\r';
      const std::string_view line(in_.data() + begin_, crlf ? length - 1 : length);
      begin_ = scanned_ = line_end + 1;
      if (line.size() > limits_.answer_limit) {
        return {reply_kind::too_long, {}};
      }
      return {reply_kind::line, line};
    }
    scanned_ = end_;
    // Where "\r\n" ends a line, a carriage return last in the buffer may be the start of the
    // line's end, and the longest answer is taken with it.
    const bool line_end_begun =
        carriage_return_ends_lines && end_ > begin_ && in_[end_ - 1] == '\r';
    if (end_ - begin_ > limits_.answer_limit + (line_end_begun ? 1 : 0)) {
      return drop_long_line();
    }
    if (input_ended_) {
      if (begin_ == end_) {
        return {reply_kind::over, {}};
      }
      const std::string_view last(in_.data() + begin_, end_ - begin_);
      begin_ = scanned_ = end_;
      // Longer than the longest answer only by a carriage return that no line feed followed.
      if (last.size() > limits_.answer_limit) {
        return {reply_kind::too_long, {}};
      }
      return {reply_kind::line, last};
    }
    make_room();
    const std::optional<std::size_t> got = read_input(std::span(in_).subspan(end_));
    if (!got) {
      return {reply_kind::over, {}};
    }
    end_ += *got;
  }
}

// Reads more input: how many bytes arrived (0 at its end, which is noted), or nothing after a
// read error, which is kept. A terminal that has hung up has reached the end of its input,
// whether the read says so or fails with EIO.
std::optional<std::size_t> console::read_input(std::span<char> room) {
  read_result got =
      limits_.one_line_at_a_time ? read_within_line(in_fd_, room) : read_some(in_fd_, room);
  if (got.error == EIO && hung_up(in_fd_)) {
    got.error = 0;
  }
  if (got.error != 0) {
    read_error_ = got.error;
    return std::nullopt;
  }
  input_ended_ = got.bytes == 0;
  return got.bytes;
}

// Moves the unread bytes to the front of the buffer, wiping where they stood, or, when they fill
// it from the front, grows the buffer (doubling, up to room for the longest answer and its line
// end, "\n" or, where it ends lines, "\r\n"; the old buffer is wiped when it is freed).
void console::make_room() {
  if (end_ < in_.size()) {
    return;
  }
  if (begin_ > 0) {
    const std::size_t unread = end_ - begin_;
    std::memmove(in_.data(), in_.data() + begin_, unread);
    wipe(in_.data() + unread, end_ - unread);
    scanned_ -= begin_;
    end_ = unread;
    handed_ = begin_ = 0;
    return;
  }
  const std::size_t line_end_room = carriage_return_ends_lines ? 2 : 1;
  secret_bytes larger(std::min(2 * in_.size(), limits_.answer_limit + line_end_room));
  std::memcpy(larger.data(), in_.data(), end_);
  in_.swap(larger);
}

// The answer so far is longer than any answer taken: it is wiped, and the rest of it is read
// into the buffer and wiped in turn, up to its line feed or the end of input.
reply console::drop_long_line() {
  wipe(in_.data() + begin_, end_ - begin_);
  handed_ = begin_ = scanned_ = end_ = 0;
  while (!input_ended_) {
    const std::optional<std::size_t> got = read_input(std::span(in_));
    if (!got) {
      return {reply_kind::over, {}};
    }
    const void* const found = std::memchr(in_.data(), '\n', *got);
    if (found != nullptr) {
      const std::size_t rest =
          static_cast<std::size_t>(static_cast<const char*>(found) - in_.data()) + 1;
      wipe(in_.data(), rest);
      handed_ = begin_ = scanned_ = rest;
      end_ = *got;
      break;
    }
    wipe(in_.data(), *got);
  }
  return {reply_kind::too_long, {}};
}

void console::print_error(std::initializer_list<std::string_view> pieces) {
  forget_answer();
  write_line(err_fd_, pieces);
}

void console::print_error(std::string_view text) {
  print_error(std::initializer_list<std::string_view>{text});
}
