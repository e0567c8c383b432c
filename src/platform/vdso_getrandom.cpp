// vdso_getrandom.cpp — finding the vDSO's getrandom, setting up its state, and calling it.
#include "platform/vdso_getrandom.hpp"

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))

#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace {

#if defined(__x86_64__)
constexpr const char* function_name = "__vdso_getrandom";
constexpr const char* function_version = "LINUX_2.6";
#else
constexpr const char* function_name = "__kernel_getrandom";
constexpr const char* function_version = "LINUX_2.6.39";
#endif

// The vDSO's getrandom: like the system call, with a state of the caller's that only one
// thread may use at a time. Returns the number of bytes written or minus an errno value.
using vgetrandom_function = ssize_t (*)(void* buffer, std::size_t length, unsigned flags,
                                        void* state, std::size_t state_size);

// What the function tells about its state when asked with a state size of all ones.
struct vgetrandom_opaque_params {
  std::uint32_t size_of_opaque_state;
  std::uint32_t mmap_prot;
  std::uint32_t mmap_flags;
  std::uint32_t reserved[13];
};

// The name of the version that symbol `index` was defined with, or nullptr.
const char* symbol_version(const ElfW(Half) * versym, const ElfW(Verdef) * verdef,
                           const char* strings, ElfW(Word) index) {
  if (versym == nullptr || verdef == nullptr) {
    return nullptr;
  }
  const ElfW(Half) wanted = versym[index] & 0x7fff;
  for (const ElfW(Verdef)* d = verdef;;
       d = reinterpret_cast<const ElfW(Verdef)*>(reinterpret_cast<const char*>(d) + d->vd_next)) {
    if ((d->vd_flags & VER_FLG_BASE) == 0 && d->vd_ndx == wanted) {
      const auto* aux =
          reinterpret_cast<const ElfW(Verdaux)*>(reinterpret_cast<const char*>(d) + d->vd_aux);
      return strings + aux->vda_name;
    }
    if (d->vd_next == 0) {
      return nullptr;
    }
  }
}

// The address of the vDSO's getrandom, or 0. The vDSO is a small shared object that the
// kernel maps into every process; its dynamic symbol table names what it offers.
std::uintptr_t find_function() {
  const auto base = static_cast<std::uintptr_t>(getauxval(AT_SYSINFO_EHDR));
  if (base == 0) {
    return 0;
  }
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(base);
  if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0) {
    return 0;
  }
  const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(base + header->e_phoff);
  std::uintptr_t bias = 0;
  bool loaded = false;
  const ElfW(Dyn)* dynamic = nullptr;
  for (ElfW(Half) i = 0; i < header->e_phnum; ++i) {
    if (segments[i].p_type == PT_LOAD && !loaded) {
      bias = base + segments[i].p_offset - segments[i].p_vaddr;
      loaded = true;
    } else if (segments[i].p_type == PT_DYNAMIC) {
      dynamic = reinterpret_cast<const ElfW(Dyn)*>(base + segments[i].p_offset);
    }
  }
  if (!loaded || dynamic == nullptr) {
    return 0;
  }
  const ElfW(Sym)* symbols = nullptr;
  const char* strings = nullptr;
  const ElfW(Word)* hash = nullptr;
  const ElfW(Half)* versym = nullptr;
  const ElfW(Verdef)* verdef = nullptr;
  for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
    const std::uintptr_t at = bias + d->d_un.d_ptr;
    switch (d->d_tag) {
      case DT_SYMTAB:
        symbols = reinterpret_cast<const ElfW(Sym)*>(at);
        break;
      case DT_STRTAB:
        strings = reinterpret_cast<const char*>(at);
        break;
      case DT_HASH:
        hash = reinterpret_cast<const ElfW(Word)*>(at);
        break;
      case DT_VERSYM:
        versym = reinterpret_cast<const ElfW(Half)*>(at);
        break;
      case DT_VERDEF:
        verdef = reinterpret_cast<const ElfW(Verdef)*>(at);
        break;
      default:
        break;
    }
  }
  if (symbols == nullptr || strings == nullptr || hash == nullptr) {
    return 0;
  }
  // The second word of the hash table is the number of symbols.
  for (ElfW(Word) i = 0; i < hash[1]; ++i) {
    const ElfW(Sym)& s = symbols[i];
    // The low four bits of st_info are the symbol type.
    if ((s.st_info & 0xf) != STT_FUNC || s.st_shndx == SHN_UNDEF ||
        std::strcmp(strings + s.st_name, function_name) != 0) {
      continue;
    }
    const char* version = symbol_version(versym, verdef, strings, i);
    if (versym != nullptr && (version == nullptr || std::strcmp(version, function_version) != 0)) {
      continue;
    }
    return bias + s.st_value;
  }
  return 0;
}

// The function and one state for it, set up on first use; function stays nullptr when either
// cannot be had.
struct vdso_generator {
  vgetrandom_function function = nullptr;
  void* state = nullptr;
  std::size_t state_size = 0;
  std::mutex in_use;

  vdso_generator() {
    const std::uintptr_t address = find_function();
    if (address == 0) {
      return;
    }
    const auto found = reinterpret_cast<vgetrandom_function>(address);
    vgetrandom_opaque_params params{};
    if (found(nullptr, 0, 0, &params, ~std::size_t{0}) != 0 || params.size_of_opaque_state == 0) {
      return;
    }
    // One state, alone on memory mapped as the function asks (the kernel may reclaim it, and
    // wipes it in a forked child; the function then sets it up again).
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (params.size_of_opaque_state > page) {
      return;
    }
    void* mapped = mmap(nullptr, page, static_cast<int>(params.mmap_prot),
                        static_cast<int>(params.mmap_flags), -1, 0);
    if (mapped == MAP_FAILED) {
      return;
    }
    function = found;
    state = mapped;
    state_size = params.size_of_opaque_state;
  }
};

}  // namespace

bool vdso_getrandom(std::span<std::uint8_t> out) {
  static vdso_generator generator;
  if (generator.function == nullptr) {
    return false;
  }
  const std::lock_guard<std::mutex> lock(generator.in_use);
  for (std::size_t done = 0; done < out.size();) {
    const ssize_t got = generator.function(out.data() + done, out.size() - done, 0, generator.state,
                                           generator.state_size);
    if (got == -EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

#else

bool vdso_getrandom(std::span<std::uint8_t>) {
  return false;
}

#endif
