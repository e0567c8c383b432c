// options.cpp — the arguments read option by option, in the forms getopt_long takes.
#include "command_line/options.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string_view>

#include "generator/kinds.hpp"
#include "generator/parse_count.hpp"
#include "text/escape.hpp"

namespace {

enum class option_name { kind, word, count, help, version };

struct known_option {
  std::string_view long_name;
  option_name name;
  char short_name;  // '\0' for none
  bool takes_value;
  std::size_t kind = 0;  // for option_name::kind, its place in `kinds`
};

// A count option for each kind of character, then the others.
constexpr auto known_options = [] {
  std::array<known_option, kind_count + 4> options{};
  for (std::size_t k = 0; k < kind_count; ++k) {
    options[k] = {kinds[k].name, option_name::kind, kinds[k].short_name, true, k};
  }
  options[kind_count] = {"word", option_name::word, 'w', false};
  options[kind_count + 1] = {"count", option_name::count, 'c', true};
  options[kind_count + 2] = {"help", option_name::help, 'h', false};
  options[kind_count + 3] = {"version", option_name::version, '\0', false};
  return options;
}();

// The option a long name stands for: its whole name, or the start of exactly one name.
const known_option* long_option(std::string_view name) {
  const known_option* found = nullptr;
  for (const known_option& option : known_options) {
    if (option.long_name == name) {
      return &option;
    }
    if (!name.empty() && option.long_name.starts_with(name)) {
      if (found != nullptr) {
        return nullptr;
      }
      found = &option;
    }
  }
  return found;
}

const known_option* short_option(char name) {
  const auto found =
      std::find_if(known_options.begin(), known_options.end(),
                   [name](const known_option& option) { return option.short_name == name; });
  return name != '\0' && found != known_options.end() ? &*found : nullptr;
}

parsed_options refused(std::string refusal, bool hint = true) {
  parsed_options result;
  result.kind = parsed_options::form::refused;
  result.refusal = std::move(refusal);
  result.hint = hint;
  return result;
}

// --help or --version (or -h) standing alone as an argument, or nothing.
std::optional<option_name> answered_option(std::string_view argument) {
  const known_option* option = nullptr;
  if (argument.starts_with("--") && argument.find('=') == std::string_view::npos) {
    option = long_option(argument.substr(2));
  } else if (argument.size() == 2 && argument[0] == '-') {
    option = short_option(argument[1]);
  }
  if (option != nullptr &&
      (option->name == option_name::help || option->name == option_name::version)) {
    return option->name;
  }
  return std::nullopt;
}

// Reads the options one after another into `order`; the first argument that cannot be taken
// ends the reading with its refusal.
class option_reader {
 public:
  explicit option_reader(std::span<char* const> arguments) : arguments_(arguments) {}

  std::optional<parsed_options> read_all() {
    for (next_ = 0; next_ < arguments_.size();) {
      const std::string_view argument = arguments_[next_++];
      std::optional<parsed_options> refusal;
      if (options_ended_ || argument.size() < 2 || argument[0] != '-') {
        refusal = refused("unexpected argument '" + escape_text(argument) + "'");
      } else if (argument == "--") {
        options_ended_ = true;
      } else if (argument.starts_with("--")) {
        refusal = read_long(argument);
      } else {
        refusal = read_short(argument);
      }
      if (refusal) {
        return refusal;
      }
    }
    return std::nullopt;
  }

  const password_order& order() const { return order_; }
  bool any_option() const { return any_option_; }

 private:
  std::optional<parsed_options> read_long(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(2, equals - std::min(equals, std::size_t{2}));
    const known_option* option = long_option(name);
    if (option == nullptr) {
      return refused("unknown option '" + escape_text(argument) + "'");
    }
    const std::string named = "--" + std::string(option->long_name);
    if (!option->takes_value) {
      if (equals != std::string_view::npos) {
        return refused("option '" + named + "' takes no value" +
                       (option->name == option_name::word
                            ? ": the word is the first line of standard input"
                            : ""));
      }
      return take(*option, {}, argument);
    }
    if (equals != std::string_view::npos) {
      return take(*option, argument.substr(equals + 1), argument);
    }
    if (next_ == arguments_.size()) {
      return refused("option '" + named + "' needs a value");
    }
    return take(*option, arguments_[next_++], argument);
  }

  // A bundle of short options: each letter an option, and the first that takes a value takes
  // the rest of the argument, or the next argument when nothing is left.
  std::optional<parsed_options> read_short(std::string_view argument) {
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const known_option* option = short_option(argument[at]);
      if (option == nullptr) {
        return refused("unknown option '-" + escape_text(argument.substr(at, 1)) + "'");
      }
      if (!option->takes_value) {
        if (std::optional<parsed_options> refusal = take(*option, {}, argument)) {
          return refusal;
        }
        continue;
      }
      if (at + 1 < argument.size()) {
        return take(*option, argument.substr(at + 1), argument);
      }
      if (next_ == arguments_.size()) {
        return refused("option '-" + std::string(1, option->short_name) + "' needs a value");
      }
      return take(*option, arguments_[next_++], argument);
    }
    return std::nullopt;
  }

  // Takes one option with its value; `argument` is the whole argument it came in.
  std::optional<parsed_options> take(const known_option& option, std::string_view value,
                                     std::string_view argument) {
    any_option_ = true;
    switch (option.name) {
      case option_name::kind:
        return take_count(option, value, 0, max_count, order_.wanted[option.kind]);
      case option_name::count:
        return take_count(option, value, 1, max_password_count, order_.count);
      case option_name::word:
        order_.word = true;
        return std::nullopt;
      case option_name::help:
      case option_name::version:
        break;
    }
    // --help and --version answer only alone (answered_option).
    return refused("unexpected argument '" + escape_text(argument) + "'");
  }

  static std::optional<parsed_options> take_count(const known_option& option,
                                                  std::string_view value, std::int64_t least,
                                                  std::int64_t most, std::int64_t& into) {
    const std::optional<std::int64_t> count = parse_count(value);
    if (!count || *count < least || *count > most) {
      return refused("--" + std::string(option.long_name) + " takes a whole number from " +
                         std::to_string(least) + " to " + std::to_string(most) + ", not '" +
                         escape_text(value) + "'",
                     false);
    }
    into = *count;
    return std::nullopt;
  }

  std::span<char* const> arguments_;
  std::size_t next_ = 0;
  bool options_ended_ = false;
  bool any_option_ = false;
  password_order order_;
};

}  // namespace

parsed_options parse_options(std::span<char* const> arguments) {
  parsed_options result;
  if (arguments.empty()) {
    return result;
  }
  if (const std::optional<option_name> answered = answered_option(arguments[0])) {
    if (arguments.size() > 1) {
      return refused("unexpected argument '" + escape_text(arguments[1]) + "'");
    }
    result.kind =
        *answered == option_name::help ? parsed_options::form::help : parsed_options::form::version;
    return result;
  }
  option_reader reader(arguments);
  if (std::optional<parsed_options> refusal = reader.read_all()) {
    return *refusal;
  }
  if (!reader.any_option()) {
    return result;
  }
  const password_order& order = reader.order();
  if (std::all_of(order.wanted.begin(), order.wanted.end(),
                  [](std::int64_t count) { return count == 0; }) &&
      !order.word) {
    return refused(
        "the password would be empty: ask for --letters, --symbols, --numbers or --word");
  }
  result.kind = parsed_options::form::passwords;
  result.order = order;
  return result;
}
