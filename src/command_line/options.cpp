// options.cpp — the arguments read option by option, in the forms getopt_long takes.
#include "command_line/options.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "command_line/chosen_pools.hpp"
#include "generator/kinds.hpp"
#include "generator/parse_count.hpp"
#include "text/escape.hpp"
#include "text/utf8.hpp"

namespace {

// Turns the argument list into one parsed_options: the dialogue, the help, the version, an order
// for passwords or a refusal. A constant table describes the options; option_reader walks the
// arguments, looks each option up by its long or short name and hands it with its value to `take`,
// which fills the order and the character choice. An empty optional means that reading may go on,
// and a refusal travels straight back up. Checks that depend on several options together wait in
// parse_options until the reading is over.
enum class option_name { kind, word, count, symbol_set, exclude, no_look_alikes, help, version };

struct known_option {
  std::string_view long_name;
  option_name name;
  char short_name;  // '\0' for none
  bool takes_value;
  std::size_t kind = 0;  // for option_name::kind, its place in `kinds`
};

// A count option for each kind of character, then the others.
constexpr auto known_options = [] {
  // The 7 must match the entries below. A slot left unfilled would have an empty long name, which
  // the empty name in `--=x` would then match.
  std::array<known_option, kind_count + 7> options{};
  for (std::size_t k = 0; k < kind_count; ++k) {
    options[k] = {kinds[k].name, option_name::kind, kinds[k].short_name, true, k};
  }
  options[kind_count] = {"word", option_name::word, 'w', false};
  options[kind_count + 1] = {"count", option_name::count, 'c', true};
  options[kind_count + 2] = {"symbol-set", option_name::symbol_set, '\0', true};
  options[kind_count + 3] = {"exclude", option_name::exclude, '\0', true};
  options[kind_count + 4] = {"no-look-alikes", option_name::no_look_alikes, '\0', false};
  options[kind_count + 5] = {"help", option_name::help, 'h', false};
  options[kind_count + 6] = {"version", option_name::version, '\0', false};
  return options;
}();

// The option a long name stands for: its whole name, or the start of exactly one name.
const known_option* long_option(std::string_view name) {
  const known_option* found = nullptr;
  for (const known_option& option : known_options) {
    if (option.long_name == name) {
      return &option;
    }
    // An empty name starts every long name, so it is kept from counting as an abbreviation.
    if (!name.empty() && option.long_name.starts_with(name)) {
      if (found != nullptr) {
        // A second match makes the abbreviation ambiguous. The null result is the same as for an
        // unknown name, and read_long tells the two apart with names_started_by.
        return nullptr;
      }
      found = &option;
    }
  }
  return found;
}

// The long names that `name`, which is no whole name, is the start of, each as '--name' and
// joined by " or "; empty when there are fewer than two.
std::string names_started_by(std::string_view name) {
  std::string names;
  std::size_t count = 0;
  for (const known_option& option : known_options) {
    if (!name.empty() && option.long_name.starts_with(name)) {
      // For "sy" this builds "'--symbols' or '--symbol-set'", in the table's order.
      names += (count++ == 0 ? "'--" : " or '--") + std::string(option.long_name) + "'";
    }
  }
  return count >= 2 ? names : std::string();
}

const known_option* short_option(char name) {
  const auto found =
      std::find_if(known_options.begin(), known_options.end(),
                   [name](const known_option& option) { return option.short_name == name; });
  // Options without a short form hold '\0', so a search for '\0' would find one of them; the test
  // on `name` rules that out.
  return name != '\0' && found != known_options.end() ? &*found : nullptr;
}

parsed_options refused(std::string refusal, bool hint = true) {
  parsed_options result;
  result.kind = parsed_options::form::refused;
  result.refusal = std::move(refusal);
  result.hint = hint;
  return result;
}

// Reads the options one after another into `order` and `choice`, until the first --help or
// --version, which is `answered`; the first option that cannot be taken ends the reading with its
// refusal. The first operand is kept, to be refused once every option is read.
class option_reader {
 public:
  explicit option_reader(std::span<char* const> arguments) : arguments_(arguments) {}

  // The index next_ is shared with read_long and read_short, which move it on when an option takes
  // the following argument as its value. That argument is then not read again as an option.
  std::optional<parsed_options> read_all() {
    for (next_ = 0; next_ < arguments_.size() && !answered_;) {
      const std::string_view argument = arguments_[next_++];
      std::optional<parsed_options> refusal;
      // A lone "-" and an empty argument are operands too, as is everything after `--`.
      if (options_ended_ || argument.size() < 2 || argument[0] != '-') {
        if (!operand_) {
          operand_ = argument;
        }
      } else if (argument == "--") {
        // This leaves any_option_ false, which is how `--` alone still leads to the dialogue.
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

  const std::optional<parsed_options::form>& answered() const { return answered_; }
  const std::optional<std::string_view>& operand() const { return operand_; }
  bool any_option() const { return any_option_; }
  password_order& order() { return order_; }
  const character_choice& choice() const { return choice_; }
  // An empty --exclude takes nothing out and so counts as no choice, while a symbol set counts by
  // being given, whatever it holds.
  bool chose_characters() const {
    return choice_.symbol_set || !choice_.excluded.empty() || choice_.no_look_alikes;
  }

 private:
  std::optional<parsed_options> read_long(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    // For `--count=5`, `equals` is 7 and the name is the 5 characters from place 2. Without a "=",
    // `equals` is npos and the length stays huge, which substr cuts at the end of the argument.
    const std::string_view name = argument.substr(2, equals - std::min(equals, std::size_t{2}));
    const known_option* option = long_option(name);
    if (option == nullptr) {
      const std::string started = names_started_by(name);
      if (!started.empty()) {
        return refused("option '" + escape_text(argument.substr(0, equals)) +
                       "' is ambiguous: " + started);
      }
      return refused("unknown option '" + escape_text(argument) + "'");
    }
    // Built only for a refusal: an option taken allocates nothing.
    const auto named = [option] { return "--" + std::string(option->long_name); };
    if (!option->takes_value) {
      if (equals != std::string_view::npos) {
        return refused("option '" + named() + "' takes no value" +
                       (option->name == option_name::word
                            ? ": the word is the first line of standard input"
                            : ""));
      }
      return take(*option, {});
    }
    if (equals != std::string_view::npos) {
      return take(*option, argument.substr(equals + 1));
    }
    if (next_ == arguments_.size()) {
      return refused("option '" + named() + "' needs a value");
    }
    // The next argument is the value whatever it looks like: in `--count --word`, "--word" is
    // taken as the count and refused.
    return take(*option, arguments_[next_++]);
  }

  // A bundle of short options: each letter an option, and the first that takes a value takes
  // the rest of the argument, or the next argument when nothing is left.
  std::optional<parsed_options> read_short(std::string_view argument) {
    // In `-wc3`, `w` sets the word and `c` takes "3". Letters after an `h` are not read, since the
    // answer is then settled.
    for (std::size_t at = 1; at < argument.size() && !answered_; ++at) {
      const known_option* option = short_option(argument[at]);
      if (option == nullptr) {
        return refused("unknown option '-" + escape_text(argument.substr(at, 1)) + "'");
      }
      if (!option->takes_value) {
        if (std::optional<parsed_options> refusal = take(*option, {})) {
          return refusal;
        }
        continue;
      }
      if (at + 1 < argument.size()) {
        // A "=" is not stripped here as it is in the long form: `-n=5` hands on "=5", which is no
        // count.
        return take(*option, argument.substr(at + 1));
      }
      if (next_ == arguments_.size()) {
        return refused("option '-" + std::string(1, option->short_name) + "' needs a value");
      }
      return take(*option, arguments_[next_++]);
    }
    return std::nullopt;
  }

  // Takes one option with its value.
  std::optional<parsed_options> take(const known_option& option, std::string_view value) {
    // A repeated option overwrites what the earlier one stored, so `-l 5 -l 7` asks for 7 letters.
    any_option_ = true;
    switch (option.name) {
      case option_name::kind:
        return take_count(option, value, 0, max_count, order_.wanted[option.kind]);
      case option_name::count:
        return take_count(option, value, 1, max_password_count, order_.count);
      case option_name::word:
        order_.word = true;
        break;
      case option_name::symbol_set:
        if (std::optional<std::string> refusal = refuse_symbol_set(value)) {
          return refused(std::move(*refusal), false);
        }
        // Only a view is kept, so the argument text must outlive the choice and the pools made
        // from it.
        choice_.symbol_set = value;
        break;
      case option_name::exclude:
        if (!utf8::is_valid(value)) {
          return refused("--exclude takes UTF-8 text, not '" + escape_text(value) + "'", false);
        }
        choice_.excluded = value;
        break;
      case option_name::no_look_alikes:
        choice_.no_look_alikes = true;
        break;
      case option_name::help:
        answered_ = parsed_options::form::help;
        break;
      case option_name::version:
        answered_ = parsed_options::form::version;
        break;
    }
    return std::nullopt;
  }

  static std::optional<parsed_options> take_count(const known_option& option,
                                                  std::string_view value, std::int64_t least,
                                                  std::int64_t most, std::int64_t& into) {
    const std::optional<std::int64_t> count = parse_count(value);
    // parse_count saturates at the largest int64, so a number too long for 64 bits fails the upper
    // limit instead of wrapping into range. `into` is written only once the count is accepted.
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
  std::optional<parsed_options::form> answered_;
  std::optional<std::string_view> operand_;
  password_order order_;
  character_choice choice_;
};

}  // namespace

// The order of the checks decides which message wins: a refused option first, then --help or
// --version, then a stray operand, then an empty password, then an empty pool.
parsed_options parse_options(std::span<char* const> arguments) {
  parsed_options result;
  if (arguments.empty()) {
    return result;
  }
  option_reader reader(arguments);
  if (std::optional<parsed_options> refusal = reader.read_all()) {
    return *refusal;
  }
  // This comes before the operand check, so `foo --help` shows the help.
  if (reader.answered()) {
    result.kind = *reader.answered();
    return result;
  }
  if (reader.operand()) {
    return refused("unexpected argument '" + escape_text(*reader.operand()) + "'");
  }
  // Reached without an option only when `--` stood alone.
  if (!reader.any_option()) {
    return result;
  }
  password_order& order = reader.order();
  if (std::all_of(order.wanted.begin(), order.wanted.end(),
                  [](std::int64_t count) { return count == 0; }) &&
      !order.word) {
    return refused(
        "the password would be empty: ask for --letters, --symbols, --numbers or --word");
  }
  // Without such options `pools` stays unset. They are built only now because --symbol-set and
  // --exclude may come in either order, and the exclusions apply to whichever set was chosen last.
  if (reader.chose_characters()) {
    order.pools.emplace(reader.choice());
    // Only a kind with a count above 0 is refused: excluding every digit is fine while no numbers
    // are asked for.
    if (const std::optional<std::size_t> empty = order.pools->empty_kind(order.wanted)) {
      return refused(
          "no character is left for --" + std::string(kinds[*empty].name) + " to draw from", false);
    }
  }
  result.kind = parsed_options::form::passwords;
  result.order = order;
  return result;
}
