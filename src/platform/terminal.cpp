// terminal.cpp — printed texts, prompted reads and error lines over the three descriptors.
#include "platform/terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/descriptor_io.hpp"
#include "platform/wipe.hpp"

terminal::terminal(int in, int out, int err, terminal_limits limits)
    : in_fd_(in),
      out_fd_(out),
      err_fd_(err),
      limits_(limits),
      in_(std::max<std::size_t>(limits.buffer_size, 1)),
      out_(std::max<std::size_t>(limits.buffer_size, 1)) {}

terminal::~terminal() {
  flush();
}

void terminal::write(std::string_view bytes) {
  if (bytes.empty()) {
    return;
  }
  if (bytes.size() > out_.size() - out_used_) {
    flush();
  }
  if (output_failed()) {
    return;
  }
  if (bytes.size() >= out_.size()) {
    output_error_ = write_all(out_fd_, bytes);
    return;
  }
  std::memcpy(out_.data() + out_used_, bytes.data(), bytes.size());
  out_used_ += bytes.size();
}

bool terminal::flush() {
  if (out_used_ > 0) {
    if (!output_failed()) {
      output_error_ = write_all(out_fd_, std::string_view(out_.data(), out_used_));
    }
    wipe(out_.data(), out_used_);
    out_used_ = 0;
  }
  return !output_failed();
}

reply terminal::ask(std::string_view prompt) {
  wipe(in_.data() + handed_, begin_ - handed_);
  handed_ = begin_;
  write(prompt);
  if (!flush()) {
    return {reply_kind::over, {}};
  }
  return read_line();
}

// The buffer keeps its usual size between answers: after a long answer, what is left unread is
// moved into a buffer of that size, and the large one is freed.
reply terminal::read_line() {
  if (begin_ == end_) {
    handed_ = begin_ = scanned_ = end_ = 0;
  }
  if (in_.size() > limits_.buffer_size && end_ - begin_ <= limits_.buffer_size) {
    std::vector<char> usual(limits_.buffer_size);
    std::memcpy(usual.data(), in_.data() + begin_, end_ - begin_);
    in_.swap(usual);
    end_ -= begin_;
    scanned_ -= begin_;
    handed_ = begin_ = 0;
  }
  for (;;) {
    const char* const start = in_.data() + scanned_;
    const void* const found = std::memchr(start, '\n', end_ - scanned_);
    if (found != nullptr) {
      const std::size_t line_end =
          scanned_ + static_cast<std::size_t>(static_cast<const char*>(found) - start);
      const std::string_view line(in_.data() + begin_, line_end - begin_);
      begin_ = scanned_ = line_end + 1;
      if (line.size() > limits_.longest_answer) {
        return {reply_kind::too_long, {}};
      }
      return {reply_kind::line, line};
    }
    scanned_ = end_;
    if (end_ - begin_ > limits_.longest_answer) {
      return drop_long_line();
    }
    if (input_ended_) {
      if (begin_ == end_) {
        return {reply_kind::over, {}};
      }
      const std::string_view last(in_.data() + begin_, end_ - begin_);
      begin_ = scanned_ = end_;
      return {reply_kind::line, last};
    }
    make_room();
    const read_result got = read_input(std::span(in_).subspan(end_));
    if (got.error != 0) {
      return {reply_kind::over, {}};
    }
    end_ += got.bytes;
  }
}

// Reads more input, noting its end or its error. A terminal that has hung up has reached the
// end of its input, whether the read says so or fails with EIO.
read_result terminal::read_input(std::span<char> room) {
  read_result got = read_some(in_fd_, room);
  if (got.error == EIO && hung_up(in_fd_)) {
    got.error = 0;
  }
  if (got.error != 0) {
    read_error_ = got.error;
  }
  input_ended_ = got.error == 0 && got.bytes == 0;
  return got;
}

// Moves the unread bytes to the front of the buffer, wiping where they stood, or, when they fill
// it from the front, grows the buffer (doubling, up to room for the longest answer and its line
// feed; the old buffer is wiped when it is freed).
void terminal::make_room() {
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
  std::vector<char> larger(std::min(2 * in_.size(), limits_.longest_answer + 1));
  std::memcpy(larger.data(), in_.data(), end_);
  in_.swap(larger);
}

// The answer so far is longer than any answer taken: it is wiped, and the rest of it is read
// into the buffer and wiped in turn, up to its line feed or the end of input.
reply terminal::drop_long_line() {
  wipe(in_.data() + begin_, end_ - begin_);
  handed_ = begin_ = scanned_ = end_ = 0;
  while (!input_ended_) {
    const read_result got = read_input(std::span(in_));
    if (got.error != 0) {
      return {reply_kind::over, {}};
    }
    const void* const found = std::memchr(in_.data(), '\n', got.bytes);
    if (found != nullptr) {
      const std::size_t rest =
          static_cast<std::size_t>(static_cast<const char*>(found) - in_.data()) + 1;
      wipe(in_.data(), rest);
      handed_ = begin_ = scanned_ = rest;
      end_ = got.bytes;
      break;
    }
    wipe(in_.data(), got.bytes);
  }
  return {reply_kind::too_long, {}};
}

void terminal::write_error_line(std::string_view text) {
  if (write_all(err_fd_, text) == 0) {
    write_all(err_fd_, "\n");
  }
}

void print_text(terminal& tty, std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    tty.write(piece);
  }
  tty.write("\n");
}

void print_text(terminal& tty, std::string_view text) {
  print_text(tty, {text});
}

reply prompted_read(terminal& tty, std::string_view prompt) {
  return tty.ask(prompt);
}

void print_error(terminal& tty, std::string_view text) {
  tty.write_error_line(text);
}

bool output_failed(const terminal& tty) {
  return tty.output_failed();
}
