// scratch_file.hpp — a temporary file for a test, removed again when it goes out of scope.
#pragma once

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

// The constructor has mkstemp create a new empty file, then reopens it by name to write the
// content, and the destructor deletes it by the same name. `path` must therefore stay unchanged
// while the object lives. Copying is disabled because two owners would both remove one file.
struct scratch_file {
  std::string path;

  explicit scratch_file(std::string_view content = {}) {
#if defined(_WIN32)
    const char* dir = std::getenv("TEMP");
    path = std::string(dir ? dir : ".") + "\\snorkelbun-test-XXXXXX";
#else
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir ? dir : "/tmp") + "/snorkelbun-test-XXXXXX";
#endif
    // mkstemp overwrites the six X's in place, so it needs the string's own buffer, and `path`
    // holds the real name afterwards.
    const int fd = mkstemp(path.data());
    if (fd < 0) {
      throw std::runtime_error("mkstemp failed");
    }
    close(fd);
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  ~scratch_file() {
    std::remove(path.c_str());
  }
  scratch_file(const scratch_file&) = delete;
  scratch_file& operator=(const scratch_file&) = delete;

  std::string read() const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};
