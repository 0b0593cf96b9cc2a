#pragma once

#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "core/models/PasswordEntry.h"
#include "core/models/PasswordSortOrder.h"
#include "state/foundation/LoadState.h"
#include "state/passwords/PasswordEntriesNotifier.h"

namespace qm {

// The visible list of one group view, fast for large vaults: the search and
// sort keys of every entry are computed once per list, and each order's
// arrangement once per list and order, so a keystroke only scans the keys.
class PasswordListIndex {
public:
    PasswordListIndex() = default;
    // Arranges the entries in the first order of the passwords page at once,
    // so opening the page finds it ready.
    explicit PasswordListIndex(std::vector<PasswordEntry> entries);

    int size() const { return static_cast<int>(_entries.size()); }
    const std::vector<PasswordEntry>& entries() const { return _entries; }
    const PasswordEntry& entry(int position) const { return _entries[static_cast<size_t>(position)]; }

    // Positions (into entries()) of the entries matching the search text, in
    // the order; the same list as visiblePasswordEntries gives.
    std::vector<int> visible(const QString& searchText, PasswordSortOrder order) const;

private:
    const std::vector<int>& _arranged(PasswordSortOrder order) const;

    std::vector<PasswordEntry> _entries;
    std::vector<passwordSortOrder::SortKey> _keys;
    std::vector<QString> _lowerUsernames;
    mutable std::array<std::vector<int>, 6> _orders;
};

using PasswordIndexState = LoadState<std::shared_ptr<const PasswordListIndex>>;
using PasswordIndexHolder = DerivedHolder<PasswordIndexState>;

// The group view (entriesByGroupProvider) with its index, rebuilt when the
// entries change, kept while the program runs: the page is rebuilt each time
// it is shown and finds the index ready.
PasswordIndexState indexOfGroupView(const PasswordEntriesState& view);

inline const ProviderFamily<PasswordIndexHolder, QString> passwordListIndexProvider(
    QStringLiteral("passwordListIndexProvider"), [](Registry& registry, const QString& groupId) {
        std::shared_ptr<EntriesByGroupHolder> view = registry.read(entriesByGroupProvider(groupId));
        return std::make_shared<PasswordIndexHolder>([view] { return indexOfGroupView(view->state()); },
                                                     QList<StateHolderBase*>{view.get()});
    });

}  // namespace qm
