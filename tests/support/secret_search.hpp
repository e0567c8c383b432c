// secret_search.hpp — looking for pieces of secrets in memory or registers read from a process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/process_memory.hpp"

// Every run of `width` bytes of the secrets, each with the name of the secret it belongs to; a
// secret shorter than `width` is one run.
struct secret_runs {
  std::size_t width;
  std::unordered_map<std::string_view, std::string> names;

  void add(std::string_view secret, const std::string& name) {
    if (secret.size() <= width) {
      names.emplace(secret, name);
      return;
    }
    for (std::size_t at = 0; at + width <= secret.size(); ++at) {
      names.emplace(secret.substr(at, width), name);
    }
  }
};

// Where in `memory` a run of a secret stands: one line per finding, at most a few.
std::vector<std::string> findings(const std::vector<mapping>& memory, const secret_runs& runs);

// Where in `memory` a run of `width` bytes of `secret`, named `name`, stands: one line per
// finding, at most a few. For a small memory (registers) and a large secret: the runs of
// `memory` are looked up as the secret is read through once.
std::vector<std::string> findings_of(const std::vector<mapping>& memory, std::string_view secret,
                                     std::size_t width, const std::string& name);

// Runs of `width` bytes in `memory` made of one pool's characters alone and found in none of
// `known` (what the program wrote, the pools themselves): pieces of the element list as it was
// drawn, before the shuffle, which come out as runs of letters, of digits or of symbols.
std::vector<std::string> drawn_runs(const std::vector<mapping>& memory, std::size_t width,
                                    const std::vector<std::string_view>& known);
