// vdso_getrandom.cpp — finds getrandom in the vDSO and calls it with a state for each thread.
#include "random/vdso_getrandom.hpp"

#if defined(__linux__)

#include <elf.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "secrets/wipe.hpp"

namespace {

// What the vDSO's function is called on each CPU, and the version that brought it.
#if defined(__x86_64__) || defined(__i386__)
constexpr const char* vdso_name = "__vdso_getrandom";
constexpr const char* vdso_version = "LINUX_2.6";
#elif defined(__aarch64__)
constexpr const char* vdso_name = "__kernel_getrandom";
constexpr const char* vdso_version = "LINUX_2.6.39";
#elif defined(__s390x__)
constexpr const char* vdso_name = "__kernel_getrandom";
constexpr const char* vdso_version = "LINUX_2.6.29";
#elif defined(__powerpc64__) || defined(__powerpc__)
constexpr const char* vdso_name = "__kernel_getrandom";
constexpr const char* vdso_version = "LINUX_2.6.15";
#else
constexpr const char* vdso_name = nullptr;
constexpr const char* vdso_version = nullptr;
#endif

// The ELF types of this process's class.
#if defined(__LP64__)
constexpr unsigned char elf_class = ELFCLASS64;
using elf_header = Elf64_Ehdr;
using elf_segment = Elf64_Phdr;
using elf_dynamic = Elf64_Dyn;
using elf_symbol = Elf64_Sym;
using elf_word = Elf64_Word;
using elf_address = Elf64_Addr;
using elf_versym = Elf64_Versym;
using elf_verdef = Elf64_Verdef;
using elf_verdaux = Elf64_Verdaux;
#else
constexpr unsigned char elf_class = ELFCLASS32;
using elf_header = Elf32_Ehdr;
using elf_segment = Elf32_Phdr;
using elf_dynamic = Elf32_Dyn;
using elf_symbol = Elf32_Sym;
using elf_word = Elf32_Word;
using elf_address = Elf32_Addr;
using elf_versym = Elf32_Versym;
using elf_verdef = Elf32_Verdef;
using elf_verdaux = Elf32_Verdaux;
#endif

// The vDSO's dynamic tables, found through its program headers.
struct dynamic_tables {
  // Where the image's address `address` is mapped: the first loaded segment, which starts at
  // `load_address`, is at `load` in the process.
  const unsigned char* mapped(elf_address address) const { return load + (address - load_address); }
  const unsigned char* load = nullptr;
  elf_address load_address = 0;
  const elf_symbol* symbols = nullptr;
  const char* strings = nullptr;
  const elf_word* hash = nullptr;      // DT_HASH: its second word counts the symbols
  const elf_word* gnu_hash = nullptr;  // DT_GNU_HASH, where DT_HASH is absent
  const elf_versym* versions = nullptr;
  const elf_verdef* version_definitions = nullptr;
};

bool read_tables(const unsigned char* base, dynamic_tables& tables) {
  const auto* header = reinterpret_cast<const elf_header*>(base);
  if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != elf_class) {
    return false;
  }
  const auto* program_headers = reinterpret_cast<const elf_segment*>(base + header->e_phoff);
  const elf_dynamic* dynamic = nullptr;
  bool loaded = false;
  for (std::size_t i = 0; i < header->e_phnum; ++i) {
    const elf_segment& segment = program_headers[i];
    if (segment.p_type == PT_LOAD && !loaded) {
      tables.load = base + segment.p_offset;
      tables.load_address = segment.p_vaddr;
      loaded = true;
    } else if (segment.p_type == PT_DYNAMIC) {
      dynamic = reinterpret_cast<const elf_dynamic*>(base + segment.p_offset);
    }
  }
  if (!loaded || dynamic == nullptr) {
    return false;
  }
  for (const elf_dynamic* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
    const unsigned char* const address = tables.mapped(entry->d_un.d_ptr);
    switch (entry->d_tag) {
      case DT_SYMTAB:
        tables.symbols = reinterpret_cast<const elf_symbol*>(address);
        break;
      case DT_STRTAB:
        tables.strings = reinterpret_cast<const char*>(address);
        break;
      case DT_HASH:
        tables.hash = reinterpret_cast<const elf_word*>(address);
        break;
      case DT_GNU_HASH:
        tables.gnu_hash = reinterpret_cast<const elf_word*>(address);
        break;
      case DT_VERSYM:
        tables.versions = reinterpret_cast<const elf_versym*>(address);
        break;
      case DT_VERDEF:
        tables.version_definitions = reinterpret_cast<const elf_verdef*>(address);
        break;
      default:
        break;
    }
  }
  return tables.symbols != nullptr && tables.strings != nullptr &&
         (tables.hash != nullptr || tables.gnu_hash != nullptr);
}

// How many symbols the table holds. DT_HASH says so; DT_GNU_HASH only chains the symbols from
// its first hashed one on, the last of each chain marked by its lowest bit, so the count is one
// past the end of the chain that starts highest.
std::size_t symbol_count(const dynamic_tables& tables) {
  if (tables.hash != nullptr) {
    return tables.hash[1];
  }
  const elf_word* const words = tables.gnu_hash;
  const elf_word bucket_count = words[0];
  const elf_word first_hashed = words[1];
  const elf_word bloom_words = words[2];
  const auto* const buckets = reinterpret_cast<const elf_word*>(
      reinterpret_cast<const elf_address*>(words + 4) + bloom_words);
  const elf_word* const chains = buckets + bucket_count;
  elf_word last = 0;
  for (elf_word i = 0; i < bucket_count; ++i) {
    last = std::max(last, buckets[i]);
  }
  if (last < first_hashed) {
    return first_hashed;
  }
  while ((chains[last - first_hashed] & 1) == 0) {
    ++last;
  }
  return std::size_t{last} + 1;
}

// True when symbol `index` has the version `version`, or the image gives no versions.
bool has_version(const dynamic_tables& tables, std::size_t index, const char* version) {
  if (tables.versions == nullptr || tables.version_definitions == nullptr) {
    return true;
  }
  const unsigned wanted = tables.versions[index] & 0x7FFF;
  for (const elf_verdef* definition = tables.version_definitions;;
       definition = reinterpret_cast<const elf_verdef*>(
           reinterpret_cast<const unsigned char*>(definition) + definition->vd_next)) {
    if ((definition->vd_flags & VER_FLG_BASE) == 0 && definition->vd_ndx == wanted) {
      const auto* name = reinterpret_cast<const elf_verdaux*>(
          reinterpret_cast<const unsigned char*>(definition) + definition->vd_aux);
      return std::strcmp(tables.strings + name->vda_name, version) == 0;
    }
    if (definition->vd_next == 0) {
      return false;
    }
  }
}

// The vDSO's getrandom takes, after the system call's arguments, the caller's state and its size;
// asked with no buffer, no flags and the size ~0, it describes the state instead.
using vdso_function = ssize_t (*)(void* buffer, std::size_t size, unsigned flags, void* state,
                                  std::size_t state_size);
struct state_parameters {
  std::uint32_t size;
  std::uint32_t mmap_prot;
  std::uint32_t mmap_flags;
  std::uint32_t reserved[13];
};

// The vDSO's function and its state's description, set before the first call through it.
struct vdso_getrandom {
  vdso_function call = nullptr;
  state_parameters parameters{};
};
vdso_getrandom vdso;

std::size_t page_size() {
  const long reported = sysconf(_SC_PAGESIZE);
  return reported > 0 ? static_cast<std::size_t>(reported) : std::size_t{4096};
}

// The state of the calling thread, mapped at its first call and wiped and unmapped when the
// thread ends (for the first thread, when the program exits). The kernel keeps it consistent
// itself across fork, a signal handler that calls in, and pages dropped under pressure.
class thread_state {
 public:
  thread_state() = default;
  ~thread_state() {
    if (pages_ != nullptr) {
      wipe(pages_, length_);
      munmap(pages_, length_);
    }
  }
  thread_state(const thread_state&) = delete;
  thread_state& operator=(const thread_state&) = delete;

  // The state, mapped if it is not and `wanted`; nullptr when it is not mapped.
  void* get(bool wanted) {
    if (!tried_ && wanted) {
      tried_ = true;
      map();
    }
    return pages_;
  }

 private:
  void map() {
    // One page holds it: a state must not straddle pages.
    const std::size_t length = page_size();
    if (vdso.parameters.size > length) {
      return;
    }
    void* const pages = mmap(nullptr, length, static_cast<int>(vdso.parameters.mmap_prot),
                             static_cast<int>(vdso.parameters.mmap_flags), -1, 0);
    if (pages == MAP_FAILED) {
      return;
    }
#if defined(MADV_DONTDUMP)
    // Already so for droppable pages; kept for a kernel that asks for other flags.
    static_cast<void>(madvise(pages, length, MADV_DONTDUMP));
#endif
    pages_ = pages;
    length_ = length;
  }

  void* pages_ = nullptr;
  std::size_t length_ = 0;
  bool tried_ = false;
};

thread_local thread_state state;

// Below this size, a thread's first requests go to the system call: a state costs a mapping,
// a page and a system call for its key, which pay only over several requests. A short game
// asks for a block or two of a few hundred bytes; a large one soon asks for larger blocks.
constexpr std::size_t first_vdso_request = 4096;

ssize_t call_vdso(void* buffer, std::size_t size, unsigned flags) {
  void* const own_state = state.get(size >= first_vdso_request);
  if (own_state == nullptr) {
    return getrandom(buffer, size, flags);
  }
  const ssize_t got = vdso.call(buffer, size, flags, own_state, vdso.parameters.size);
  if (got < 0) {
    // The vDSO gives the system call's error as a negative number, not in errno.
    errno = static_cast<int>(-got);
    return -1;
  }
  return got;
}

}  // namespace

void* find_vdso_function(const void* image, const char* name, const char* version) {
  dynamic_tables tables;
  if (image == nullptr || name == nullptr ||
      !read_tables(static_cast<const unsigned char*>(image), tables)) {
    return nullptr;
  }
  const std::size_t count = symbol_count(tables);
  for (std::size_t i = 0; i < count; ++i) {
    const elf_symbol& symbol = tables.symbols[i];
    const unsigned binding = ELF64_ST_BIND(symbol.st_info);
    if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_shndx != SHN_UNDEF &&
        (binding == STB_GLOBAL || binding == STB_WEAK) &&
        std::strcmp(tables.strings + symbol.st_name, name) == 0 &&
        has_version(tables, i, version)) {
      return const_cast<unsigned char*>(tables.mapped(symbol.st_value));
    }
  }
  return nullptr;
}

getrandom_function getrandom_through_vdso(const void* image, const char* name,
                                          const char* version) {
  const auto call = reinterpret_cast<vdso_function>(find_vdso_function(image, name, version));
  if (call == nullptr) {
    return getrandom;
  }
  state_parameters parameters{};
  if (call(nullptr, 0, 0, &parameters, ~std::size_t{0}) != 0 || parameters.size == 0 ||
      parameters.size > page_size()) {
    return getrandom;
  }
  vdso.call = call;
  vdso.parameters = parameters;
  return call_vdso;
}

getrandom_function fastest_getrandom() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 41))
  return getrandom;
#else
  // The auxiliary vector gives the vDSO's address as a number.
  const unsigned long address = getauxval(AT_SYSINFO_EHDR);
  const auto* const image = reinterpret_cast<const void*>(address);  // NOLINT(*-no-int-to-ptr)
  return getrandom_through_vdso(image, vdso_name, vdso_version);
#endif
}

#endif
