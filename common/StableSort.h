#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace qm {

// Sorts keeping equal items in their order, like std::stable_sort, which
// libstdc++ 12 builds on a buffer call that clang 19 reports as deprecated
// inside the library. Positions are sorted with ties broken by position,
// then the items are moved once. less must be a strict weak order.
template <typename Container, typename Less>
void stableSort(Container& items, Less less) {
    std::vector<std::size_t> order(std::size_t(items.size()));
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (less(items[a], items[b])) {
            return true;
        }
        if (less(items[b], items[a])) {
            return false;
        }
        return a < b;
    });
    Container sorted;
    sorted.reserve(items.size());
    for (const std::size_t position : order) {
        sorted.push_back(std::move(items[position]));
    }
    items = std::move(sorted);
}

}  // namespace qm
