// process_guard_windows_test.cpp — once guarded, the process refuses its own user what reading,
// writing or running code in its memory takes, and its main thread what reading its registers
// takes; what waiting for it or ending it takes stays.
#include "secrets/process_guard.hpp"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// True under Wine, which gives a process's owner the right to change its DACL whatever an entry
// for OWNER RIGHTS says, as Windows does not.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Each right asked for as another process of the same user would ask for it: by the process's
// or the thread's id, through its DACL (a pseudo-handle of the process's own holds every right).
TEST(process_guard_windows, the_same_user_is_refused_the_memory_and_the_registers) {
  refuse_dumps_and_tracing(-1);
  const struct {
    DWORD right;
    bool given;
    const char* why;
  } process_rows[] = {
      {PROCESS_VM_READ, false, "reading its memory"},
      {PROCESS_VM_WRITE, false, "writing its memory"},
      {PROCESS_VM_OPERATION, false, "changing its memory's protection"},
      {PROCESS_CREATE_THREAD, false, "running code in it"},
      {PROCESS_DUP_HANDLE, false, "taking its handles"},
      {PROCESS_SUSPEND_RESUME, false, "suspending it"},
      {WRITE_DAC, false, "changing these rights back"},
      {PROCESS_ALL_ACCESS, false, "what a debugger's attach asks"},
      {PROCESS_QUERY_LIMITED_INFORMATION, true, "asking its name and times"},
      {SYNCHRONIZE, true, "waiting for its end"},
      {PROCESS_TERMINATE, true, "ending it"},
  };
  for (const auto& row : process_rows) {
    SCOPED_TRACE(row.why);
    if (row.right == WRITE_DAC && under_wine()) {
      std::cout << "not checked under Wine, which leaves the owner its right to the DACL\n";
      continue;
    }
    const HANDLE process = OpenProcess(row.right, FALSE, GetCurrentProcessId());
    EXPECT_EQ(process != nullptr, row.given);
    if (process != nullptr) {
      CloseHandle(process);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
  }
  const struct {
    DWORD right;
    bool given;
    const char* why;
  } thread_rows[] = {
      {THREAD_GET_CONTEXT, false, "reading its registers"},
      {THREAD_SET_CONTEXT, false, "setting them"},
      {THREAD_SUSPEND_RESUME, false, "suspending it"},
      {THREAD_QUERY_LIMITED_INFORMATION, true, "asking its times"},
  };
  for (const auto& row : thread_rows) {
    SCOPED_TRACE(row.why);
    const HANDLE thread = OpenThread(row.right, FALSE, GetCurrentThreadId());
    EXPECT_EQ(thread != nullptr, row.given);
    if (thread != nullptr) {
      CloseHandle(thread);
    }
  }
}

}  // namespace
