// secret_search.cpp — the runs of secrets, and of drawn characters, found in read memory.
#include "support/secret_search.hpp"

#include <algorithm>

// Slides a window of width bytes over the bytes of each mapping, one byte at a time, and reports
// at most five hits. The three searches differ in what a window is held against: a ready table of
// secret runs, a table built from the memory itself and probed with the secret, or the character
// pools when the drawn text is not known.
std::vector<std::string> findings(const std::vector<mapping>& memory, const secret_runs& runs) {
  std::vector<std::string> found;
  for (const mapping& m : memory) {
    const std::string_view bytes = m.bytes;
    // Adding to at, rather than subtracting width from the size, keeps a mapping shorter than
    // width from wrapping the unsigned arithmetic.
    for (std::size_t at = 0; at + runs.width <= bytes.size() && found.size() < 5; ++at) {
      const auto hit = runs.names.find(bytes.substr(at, runs.width));
      if (hit != runs.names.end()) {
        found.push_back(hit->second + " at offset " + std::to_string(at) + " of " + m.line);
      }
    }
  }
  return found;
}

std::vector<std::string> findings_of(const std::vector<mapping>& memory, std::string_view secret,
                                     std::size_t width, const std::string& name) {
  // Each run of the memory, with the first place where it stands.
  std::unordered_map<std::string_view, std::string> places;
  for (const mapping& m : memory) {
    const std::string_view bytes = m.bytes;
    for (std::size_t at = 0; at + width <= bytes.size(); ++at) {
      // emplace leaves an existing key alone, so a run that occurs twice keeps its first place.
      places.emplace(bytes.substr(at, width), "offset " + std::to_string(at) + " of " + m.line);
    }
  }
  std::vector<std::string> found;
  for (std::size_t at = 0; at + width <= secret.size() && found.size() < 5; ++at) {
    const auto hit = places.find(secret.substr(at, width));
    if (hit != places.end()) {
      found.push_back(name + " at " + hit->second);
      // Dropping the run keeps a secret that repeats it from reporting the same place again.
      places.erase(hit);
    }
  }
  return found;
}

std::vector<std::string> drawn_runs(const std::vector<mapping>& memory, std::size_t width,
                                    const std::vector<std::string_view>& known) {
  const std::string_view pools[] = {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                    "0123456789", "!#$%&()*+"};
  std::vector<std::string> found;
  for (const mapping& m : memory) {
    const std::string_view bytes = m.bytes;
    for (std::size_t at = 0; at + width <= bytes.size() && found.size() < 5; ++at) {
      const std::string_view run = bytes.substr(at, width);
      for (const std::string_view pool : pools) {
        const bool of_pool = run.find_first_not_of(pool) == std::string_view::npos;
        const bool is_known = std::any_of(known.begin(), known.end(), [run](std::string_view text) {
          return text.find(run) != std::string_view::npos;
        });
        // The pools share no character, so a non-empty run matches at most one of them.
        if (of_pool && !is_known) {
          found.push_back("drawn characters \"" + std::string(run) + "\" at offset " +
                          std::to_string(at) + " of the " + m.line);
        }
      }
    }
  }
  return found;
}
