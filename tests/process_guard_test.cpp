// process_guard_test.cpp — the tracer check at start-up: a tracer named, and a status file that
// cannot be read said as such.
#include "secrets/process_guard.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/scratch_file.hpp"

#if defined(__linux__)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What check_for_a_tracer says on the error stream of the status file at `path`.
std::string said_of(const std::string& path) {
  const scratch_file err_file;
  const int err = open(err_file.path.c_str(), O_WRONLY);
  check_for_a_tracer(err, path.c_str());
  close(err);
  return err_file.read();
}

std::string cannot_read(const std::string& path, const std::string& reason) {
  return "snorkelbun: warning: cannot read " + path + " to check for a tracer: " + reason + "\n";
}

// A status file that names a tracer has it said, one that names none says nothing; one that
// cannot be opened or read, or that shows no TracerPid, leaves the check undone, and that is
// said instead, with the reason.
TEST(process_guard, the_tracer_check_says_a_tracer_or_why_it_could_not_look) {
  const std::string lines = "Name:\tsnorkelbun\nState:\tR (running)\n";
  const scratch_file untraced(lines + "TracerPid:\t0\nUid:\t0\n");
  const scratch_file traced(lines + "TracerPid:\t4321\nUid:\t0\n");
  const scratch_file empty;
  const scratch_file without_field(lines + "Uid:\t0\n");
  const scratch_file without_number(lines + "TracerPid:\t\nUid:\t0\n");
  const scratch_file closed(lines + "TracerPid:\t0\n");
  ASSERT_EQ(chmod(closed.path.c_str(), 0), 0);
  const std::string missing = empty.path + ".missing";
  const std::string folder = std::filesystem::temp_directory_path().string();
  struct status_case {
    std::string path;
    std::string expected;
    const char* why;
  };
  std::vector<status_case> rows = {
      {untraced.path, "", "no tracer: nothing said"},
      {traced.path,
       "snorkelbun: warning: process 4321 is tracing this program and can read its passwords\n",
       "a tracer named"},
      {missing, cannot_read(missing, std::strerror(ENOENT)), "no such file, as without /proc"},
      {folder, cannot_read(folder, std::strerror(EISDIR)), "opened, but a read fails"},
      {empty.path, cannot_read(empty.path, "it shows no TracerPid"), "an empty read"},
      {without_field.path, cannot_read(without_field.path, "it shows no TracerPid"),
       "no TracerPid line"},
      {without_number.path, cannot_read(without_number.path, "it shows no TracerPid"),
       "a TracerPid line without a number"},
  };
  if (geteuid() != 0) {
    rows.push_back({closed.path, cannot_read(closed.path, std::strerror(EACCES)),
                    "a file this user may not open"});
  } else {
    std::cout << "not checked as root, who may open a file of any mode: a file that refuses "
                 "to be opened\n";
  }
  for (const status_case& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(said_of(row.path), row.expected);
  }
}

}  // namespace

#endif
