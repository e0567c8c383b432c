// full_device.hpp — /dev/full, the device every write to fails with ENOSPC, where there is one.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

// The device every write to fails with "no space left on device" (Linux and the BSDs have it).
inline constexpr const char* full_device_path = "/dev/full";

// True when this system has a writable full device.
inline bool have_full_device() {
  return access(full_device_path, W_OK) == 0;
}

// Skips the test when this system has no writable full device.
#define SKIP_UNLESS_FULL_DEVICE() \
  if (!have_full_device())        \
  GTEST_SKIP() << "no " << full_device_path << " here"
