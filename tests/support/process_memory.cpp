// process_memory.cpp — reading each readable mapping of a process through /proc/PID/mem.
#include "support/process_memory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

// Walks the process's maps file line by line and copies each region it keeps out of its mem file,
// pairing the bytes with the line that describes them.
std::vector<mapping> read_memory(pid_t pid) {
#if !defined(__linux__)
  static_cast<void>(pid);
  return {};
#else
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream maps(proc + "/maps");
  const int mem = open((proc + "/mem").c_str(), O_RDONLY);
  if (mem < 0) {
    ADD_FAILURE() << "cannot open " << proc << "/mem: " << std::strerror(errno);
    return {};
  }
  std::vector<mapping> memory;
  for (std::string line; std::getline(maps, line);) {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    char dash = 0;
    std::string permissions;
    std::istringstream fields(line);
    fields >> std::hex >> start >> dash >> end >> permissions;
    // The range is half-open, so end - start is the size: 7f0000-7f2000 gives 0x2000, or 8192
    // bytes. A line that does not parse is passed over too.
    if (!fields || permissions.empty() || permissions[0] != 'r' || end - start > (128u << 20)) {
      continue;
    }
    std::string bytes(end - start, '\0');
    std::size_t done = 0;
    // One pread may return less than asked, so the next starts at start + done, the address of the
    // first byte still lacking.
    while (done < bytes.size()) {
      const ssize_t got =
          pread(mem, bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
      if (got <= 0) {
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    // A region read only in part is dropped whole.
    if (done == bytes.size()) {
      memory.push_back({line, std::move(bytes)});
    }
  }
  close(mem);
  return memory;
#endif
}
