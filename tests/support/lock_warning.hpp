// lock_warning.hpp — the line the program writes once when a buffer of secrets cannot be locked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/program_system.hpp"

inline constexpr std::string_view lock_warning_start = "snorkelbun: warning: cannot lock ";
// After the size, the limit the lock ran into: a Windows program names its working set.
inline const std::string lock_warning_end =
    std::string(" KiB of secrets in memory (") +
    (program_is_for_windows ? "the working set quota" : "RLIMIT_MEMLOCK") +
    "); they may be written to swap\n";

// The warning for a first refused buffer of `kib` KiB.
inline std::string lock_warning(std::string_view kib) {
  return std::string(lock_warning_start).append(kib).append(lock_warning_end);
}

// The KiB that `errors` names when it is one lock warning and nothing else; nothing otherwise.
inline std::optional<std::string> lock_warning_kib(std::string_view errors) {
  if (errors.size() <= lock_warning_start.size() + lock_warning_end.size() ||
      !errors.starts_with(lock_warning_start) || !errors.ends_with(lock_warning_end)) {
    return std::nullopt;
  }
  const std::string_view kib =
      errors.substr(lock_warning_start.size(),
                    errors.size() - lock_warning_start.size() - lock_warning_end.size());
  if (kib.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(kib);
}

// `errors` without the lock warning, wherever it stands: whether it comes depends on the
// RLIMIT_MEMLOCK of the user who runs the tests (none binds root, an ordinary user has 8 MiB by
// default, some systems 64 KiB), not on what a test plays, so the tests of the dialogue's own
// lines leave it out.
inline std::string without_lock_warning(std::string errors) {
  const std::size_t start = errors.find(lock_warning_start);
  if (start != std::string::npos) {
    const std::size_t end = errors.find(lock_warning_end, start);
    if (end != std::string::npos) {
      errors.erase(start, end + lock_warning_end.size() - start);
    }
  }
  return errors;
}
