// The "Did you mean" choice the interpreter makes for an unexpected keyword
// argument from 3.13 on: the candidate closest to the given name by an edit
// distance where a case flip costs less than another change, within a third
// of the characters involved. Plain C++ over UTF-8 bytes, as the interpreter
// compares them.
#include "internal.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace brivet::rt {

namespace {

constexpr std::size_t max_candidates = 750;
constexpr std::size_t max_text_size = 40;
constexpr std::size_t move_cost = 2;
constexpr std::size_t case_cost = 1;

std::size_t substitution_cost(char a, char b) {
    if ((a & 31) != (b & 31)) return move_cost;
    if (a == b) return 0;
    auto lower = [](char c) { return 'A' <= c && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    return lower(a) == lower(b) ? case_cost : move_cost;
}

// The distance, or max_cost + 1 once it is certain to exceed max_cost.
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t max_cost) {
    while (!a.empty() && !b.empty() && a.front() == b.front()) {
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    while (!a.empty() && !b.empty() && a.back() == b.back()) {
        a.remove_suffix(1);
        b.remove_suffix(1);
    }
    if (a.empty() || b.empty()) return (a.size() + b.size()) * move_cost;
    if (a.size() > max_text_size || b.size() > max_text_size) return max_cost + 1;
    if (b.size() < a.size()) std::swap(a, b);
    if ((b.size() - a.size()) * move_cost > max_cost) return max_cost + 1;

    // One row of the classic matrix, updated in place.
    std::size_t row[max_text_size];
    for (std::size_t i = 0; i < a.size(); ++i) row[i] = (i + 1) * move_cost;
    std::size_t result = 0;
    for (std::size_t bi = 0; bi < b.size(); ++bi) {
        std::size_t distance = result = bi * move_cost;
        std::size_t minimum = std::numeric_limits<std::size_t>::max();
        for (std::size_t ai = 0; ai < a.size(); ++ai) {
            std::size_t substitute = distance + substitution_cost(b[bi], a[ai]);
            distance = row[ai];
            result = std::min(std::min(result, distance) + move_cost, substitute);
            row[ai] = result;
            minimum = std::min(minimum, result);
        }
        if (minimum > max_cost) return max_cost + 1;
    }
    return result;
}

}  // namespace

std::optional<std::size_t> closest_name(std::string_view name, const std::vector<std::string_view>& candidates) {
    if (candidates.size() >= max_candidates) return std::nullopt;
    std::optional<std::size_t> best;
    std::size_t best_distance = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::string_view candidate = candidates[i];
        if (candidate == name) continue;
        std::size_t max_distance = (name.size() + candidate.size() + 3) * move_cost / 6;
        max_distance = std::min(max_distance, best_distance - 1);
        std::size_t distance = edit_distance(name, candidate, max_distance);
        if (distance > max_distance) continue;
        if (!best || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace brivet::rt
