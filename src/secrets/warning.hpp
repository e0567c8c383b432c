// warning.hpp — a warning line written at once on a descriptor, with nothing allocated.
#pragma once

#include <initializer_list>
#include <string_view>

// Writes "snorkelbun: warning: ", the pieces and a line feed on `fd` (nothing when `fd` is -1),
// each write retried through signals; a failure is left unsaid. The write may block, so the
// vector registers are cleared first (wipe_registers). Nothing here allocates, so that a warning
// can be said while memory runs out.
void write_warning(int fd, std::initializer_list<std::string_view> pieces) noexcept;
