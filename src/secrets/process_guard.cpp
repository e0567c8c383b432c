// process_guard.cpp — core dumps off and, where the system has it, the process non-dumpable.
#include "secrets/process_guard.hpp"

#include <sys/resource.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

void refuse_dumps_and_tracing() {
  const rlimit no_core{0, 0};
  static_cast<void>(setrlimit(RLIMIT_CORE, &no_core));
#if defined(__linux__)
  static_cast<void>(prctl(PR_SET_DUMPABLE, 0, 0, 0, 0));
#endif
}
