// sanitizer_quarantine.hpp — keeps AddressSanitizer's hold on freed memory small while it lives.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

// AddressSanitizer holds freed memory back, up to 256 MiB, to catch a later use of it; while it
// lives, the programs started here hold back at most 1 MiB, so that what a test measures is
// the program's own memory. A program built without the sanitizer ignores the setting.
struct small_sanitizer_quarantine {
  std::optional<std::string> saved;
  small_sanitizer_quarantine() {
    if (const char* options = std::getenv("ASAN_OPTIONS")) {
      saved = options;
    }
    setenv("ASAN_OPTIONS", ((saved ? *saved + ":" : "") + "quarantine_size_mb=1").c_str(), 1);
  }
  ~small_sanitizer_quarantine() {
    if (saved) {
      setenv("ASAN_OPTIONS", saved->c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
  }
  small_sanitizer_quarantine(const small_sanitizer_quarantine&) = delete;
  small_sanitizer_quarantine& operator=(const small_sanitizer_quarantine&) = delete;
};
