// process_guard_windows.cpp — the process's and its main thread's access rights narrowed, so
// that another process of the same user can neither read nor change its memory, and a debugger
// from before told.
#include "secrets/process_guard.hpp"

#include <windows.h>

#include <aclapi.h>

#include "secrets/warning.hpp"

namespace {

// What reading, writing or running code in the process's memory takes (a debugger's attach
// takes all of them), duplicating its handles, making a process that inherits them, suspending
// it, and changing these rights back or taking the process's ownership to do so.
constexpr DWORD denied_on_process =
    PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_DUP_HANDLE |
    PROCESS_CREATE_THREAD | PROCESS_CREATE_PROCESS | PROCESS_SET_INFORMATION | PROCESS_SET_QUOTA |
    PROCESS_SUSPEND_RESUME | WRITE_DAC | WRITE_OWNER;

// What reading or setting a thread's registers takes, suspending it, or acting as it.
constexpr DWORD denied_on_thread = THREAD_GET_CONTEXT | THREAD_SET_CONTEXT | THREAD_SUSPEND_RESUME |
                                   THREAD_SET_INFORMATION | THREAD_SET_THREAD_TOKEN |
                                   THREAD_IMPERSONATE | THREAD_DIRECT_IMPERSONATION | WRITE_DAC |
                                   WRITE_OWNER;

// The accounts the entries name: the process's user, OWNER RIGHTS (whose entry replaces the
// owner's implicit rights, reading and changing the DACL) and Everyone.
struct trustees {
  PSID user = nullptr;
  PSID owner_rights = nullptr;
  PSID everyone = nullptr;
};

// Adds to the DACL of `object` (a process or a thread) entries that deny `rights` to the user
// and to the owner; SetEntriesInAcl puts them before the DACL's grants, so they hold first. An
// object without a DACL grants everyone everything: it gets a DACL that grants Everyone
// `every_right`, the denials before it.
void deny(HANDLE object, const trustees& named, DWORD rights, DWORD every_right) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return;
  }
  EXPLICIT_ACCESSW entries[3] = {};
  const PSID sids[3] = {named.user, named.owner_rights, named.everyone};
  for (int i = 0; i < 3; ++i) {
    entries[i].grfAccessPermissions = i < 2 ? rights : every_right;
    entries[i].grfAccessMode = i < 2 ? DENY_ACCESS : GRANT_ACCESS;
    entries[i].grfInheritance = NO_INHERITANCE;
    entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entries[i].Trustee.TrusteeType = i == 0 ? TRUSTEE_IS_USER : TRUSTEE_IS_WELL_KNOWN_GROUP;
    entries[i].Trustee.ptstrName = static_cast<LPWSTR>(sids[i]);
  }
  PACL narrowed = nullptr;
  if (SetEntriesInAclW(dacl == nullptr ? 3 : 2, entries, dacl, &narrowed) == ERROR_SUCCESS) {
    static_cast<void>(SetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, narrowed, nullptr));
    LocalFree(narrowed);
  }
  LocalFree(descriptor);
}

}  // namespace

void refuse_dumps_and_tracing(int err) {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) != 0) {
    // The token's user, a SID of variable length: TOKEN_USER and room for the longest SID.
    alignas(TOKEN_USER) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    SID_IDENTIFIER_AUTHORITY creator = SECURITY_CREATOR_SID_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    trustees named;
    if (GetTokenInformation(token, TokenUser, user, sizeof user, &size) != 0 &&
        AllocateAndInitializeSid(&creator, 1, SECURITY_CREATOR_OWNER_RIGHTS_RID, 0, 0, 0, 0, 0, 0,
                                 0, &named.owner_rights) != 0 &&
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                 &named.everyone) != 0) {
      named.user = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
      deny(GetCurrentProcess(), named, denied_on_process, PROCESS_ALL_ACCESS);
      deny(GetCurrentThread(), named, denied_on_thread, THREAD_ALL_ACCESS);
    }
    for (const PSID allocated : {named.owner_rights, named.everyone}) {
      if (allocated != nullptr) {
        FreeSid(allocated);
      }
    }
    CloseHandle(token);
  }
  if (IsDebuggerPresent() != 0) {
    write_warning(err, {"a debugger is attached to this program and can read its passwords"});
  }
}
