/*
 * Answers searches over one fixed list with positions instead of entry copies. The keys and
 * lower-case usernames run parallel to the entries, so one position is valid in all three vectors.
 * Const calls may fill the cached arrangements, so a shared index must not be used from several
 * threads at once.
 */
#include "state/passwords/PasswordListIndex.h"

#include <algorithm>
#include <numeric>

namespace qm {

PasswordListIndex::PasswordListIndex(std::vector<PasswordEntry> entries) : _entries(std::move(entries)) {
    _keys.reserve(_entries.size());
    _lowerUsernames.reserve(_entries.size());
    for (const PasswordEntry& entry : _entries) {
        _keys.push_back(passwordSortOrder::SortKey::of(entry));
        _lowerUsernames.push_back(entry.username.toLower());
    }
    (void)_arranged(PasswordSortOrder::createdAtDescending);
}

const std::vector<int>& PasswordListIndex::_arranged(PasswordSortOrder order) const {
    // The enum value is the array index, so a new sort order must fit the array's six slots.
    std::vector<int>& arranged = _orders[static_cast<size_t>(order)];
    // The size tells whether this order was already sorted: an unused slot is empty. An empty list
    // matches at once and needs no sorting.
    if (arranged.size() != _entries.size()) {
        arranged.resize(_entries.size());
        std::iota(arranged.begin(), arranged.end(), 0);
        std::sort(arranged.begin(), arranged.end(), [this, order](int a, int b) {
            return passwordSortOrder::before(order, _keys[static_cast<size_t>(a)],
                                             _keys[static_cast<size_t>(b)]);
        });
    }
    return arranged;
}

std::vector<int> PasswordListIndex::visible(const QString& searchText, PasswordSortOrder order) const {
    const std::vector<int>& arranged = _arranged(order);
    const QString needle = searchText.toLower();
    if (needle.isEmpty()) {
        return arranged;
    }
    std::vector<int> result;
    // Walking the arrangement keeps its order: with {2, 0, 1} and matches at 1 and 2 the result is
    // {2, 1}.
    for (int position : arranged) {
        const auto at = static_cast<size_t>(position);
        if (matchesSearch(_keys[at].lowerTitle, _lowerUsernames[at], needle)) {
            result.push_back(position);
        }
    }
    return result;
}

PasswordIndexState indexOfGroupView(const PasswordEntriesState& view) {
    return view.when(
        [](const PasswordEntryList& entries) {
            // The index gets its own copy of the entries, so it stays valid when the view's state
            // is replaced.
            return PasswordIndexState::data(std::make_shared<const PasswordListIndex>(entries));
        },
        [] { return PasswordIndexState::loading(); },
        [](const QString& message, const QString& trace) {
            return PasswordIndexState::error(message, trace);
        });
}

}  // namespace qm
