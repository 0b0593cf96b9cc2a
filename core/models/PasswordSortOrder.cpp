/*
 * Filters password entries by search text and sorts them in one of six orders, and gives each
 * order its menu label and code name. Sorting works on positions, not on entries: sortedPositions
 * builds one SortKey per position and sorts index numbers with before, and pick copies the entries
 * out at the end. sort passes in all positions, visiblePasswordEntries only those that match the
 * search.
 */
#include "core/models/PasswordSortOrder.h"

#include <QCoreApplication>
#include <algorithm>
#include <numeric>

namespace qm {

namespace passwordSortOrder {

const std::array<PasswordSortOrder, 6>& all() {
    // A list shorter than the array would still compile, with the last slot value-initialised to
    // createdAtDescending, so a new enumerator needs both the size and the list updated.
    static const std::array<PasswordSortOrder, 6> values = {
        PasswordSortOrder::createdAtDescending, PasswordSortOrder::createdAtAscending,
        PasswordSortOrder::updatedAtDescending, PasswordSortOrder::updatedAtAscending,
        PasswordSortOrder::nameAscending,       PasswordSortOrder::nameDescending,
    };
    return values;
}

QString label(PasswordSortOrder order) {
    // There is no default case, so compilers can warn about an enumerator without a label; the
    // empty text below is reached only for a value outside the enum.
    switch (order) {
        case PasswordSortOrder::createdAtDescending:
            return QCoreApplication::translate("PasswordSortOrder", "创建时间（最新优先）");
        case PasswordSortOrder::createdAtAscending:
            return QCoreApplication::translate("PasswordSortOrder", "创建时间（最早优先）");
        case PasswordSortOrder::updatedAtDescending:
            return QCoreApplication::translate("PasswordSortOrder", "更新时间（最近优先）");
        case PasswordSortOrder::updatedAtAscending:
            return QCoreApplication::translate("PasswordSortOrder", "更新时间（最早优先）");
        case PasswordSortOrder::nameAscending:
            return QCoreApplication::translate("PasswordSortOrder", "名称（升序）");
        case PasswordSortOrder::nameDescending:
            return QCoreApplication::translate("PasswordSortOrder", "名称（降序）");
    }
    return {};
}

QString name(PasswordSortOrder order) {
    switch (order) {
        case PasswordSortOrder::createdAtDescending:
            return QStringLiteral("createdAtDescending");
        case PasswordSortOrder::createdAtAscending:
            return QStringLiteral("createdAtAscending");
        case PasswordSortOrder::updatedAtDescending:
            return QStringLiteral("updatedAtDescending");
        case PasswordSortOrder::updatedAtAscending:
            return QStringLiteral("updatedAtAscending");
        case PasswordSortOrder::nameAscending:
            return QStringLiteral("nameAscending");
        case PasswordSortOrder::nameDescending:
            return QStringLiteral("nameDescending");
    }
    return {};
}

QString toString(PasswordSortOrder order) {
    return QStringLiteral("PasswordSortOrder.") + name(order);
}

namespace {

// Compares instead of subtracting, since the difference of two 64-bit values can overflow.
int compareNumbers(qint64 x, qint64 y) {
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Titles by UTF-16 code unit after lower-casing, no locale collation.
int compareKeys(PasswordSortOrder order, const SortKey& a, const SortKey& b) {
    switch (order) {
        case PasswordSortOrder::createdAtDescending:
            // Descending orders swap the arguments: with a at 5 and b at 3, comparing 3 to 5 gives
            // -1, so a, the newer one, goes first.
            return compareNumbers(b.createdMicros, a.createdMicros);
        case PasswordSortOrder::createdAtAscending:
            return compareNumbers(a.createdMicros, b.createdMicros);
        case PasswordSortOrder::updatedAtDescending:
            return compareNumbers(b.updatedMicros, a.updatedMicros);
        case PasswordSortOrder::updatedAtAscending:
            return compareNumbers(a.updatedMicros, b.updatedMicros);
        case PasswordSortOrder::nameAscending:
            return QString::compare(a.lowerTitle, b.lowerTitle, Qt::CaseSensitive);
        case PasswordSortOrder::nameDescending:
            return QString::compare(b.lowerTitle, a.lowerTitle, Qt::CaseSensitive);
    }
    return 0;
}

}  // namespace

SortKey SortKey::of(const PasswordEntry& entry) {
    // Values are given by field position; the two times have the same type, so swapping them would
    // compile and sort by the wrong one.
    return SortKey{entry.createdAt.microsSinceEpoch(), entry.updatedAt.microsSinceEpoch(),
                   entry.title.toLower(), entry.id};
}

bool before(PasswordSortOrder order, const SortKey& a, const SortKey& b) {
    const int byKey = compareKeys(order, a, b);
    if (byKey != 0) {
        return byKey < 0;
    }
    return QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
}

namespace {

// The entries' positions in order, each entry's key made once (not per
// comparison: a timestamp's local-time conversion and a lower-cased title are
// dear at ten thousand items). Ties keep their order.
std::vector<std::size_t> sortedPositions(PasswordSortOrder order, const std::vector<PasswordEntry>& entries,
                                         std::vector<std::size_t> positions) {
    // keys[i] describes entries[positions[i]], not entries[i]. With positions {4, 7, 2} and ranks
    // sorted to {2, 0, 1}, the result is {2, 4, 7}.
    std::vector<SortKey> keys;
    keys.reserve(positions.size());
    for (const std::size_t position : positions) {
        keys.push_back(SortKey::of(entries[position]));
    }
    std::vector<std::size_t> ranks(positions.size());
    std::iota(ranks.begin(), ranks.end(), std::size_t(0));
    std::sort(ranks.begin(), ranks.end(), [&](std::size_t a, std::size_t b) {
        if (before(order, keys[a], keys[b])) {
            return true;
        }
        // Here a is not before b. If b is not before a either, key and id are both equal and the
        // lower index wins, because std::sort alone does not keep the order of equal items.
        return !before(order, keys[b], keys[a]) && a < b;
    });
    std::vector<std::size_t> sorted;
    sorted.reserve(ranks.size());
    for (const std::size_t rank : ranks) {
        sorted.push_back(positions[rank]);
    }
    return sorted;
}

// Positions must be valid indexes into entries; they are not checked.
std::vector<PasswordEntry> pick(const std::vector<PasswordEntry>& entries,
                                const std::vector<std::size_t>& positions) {
    std::vector<PasswordEntry> picked;
    picked.reserve(positions.size());
    for (const std::size_t position : positions) {
        picked.push_back(entries[position]);
    }
    return picked;
}

}  // namespace

std::vector<PasswordEntry> sort(PasswordSortOrder order, const std::vector<PasswordEntry>& entries) {
    // This local hides the function all() of the same namespace.
    std::vector<std::size_t> all(entries.size());
    std::iota(all.begin(), all.end(), std::size_t(0));
    return pick(entries, sortedPositions(order, entries, std::move(all)));
}

}  // namespace passwordSortOrder

// The contains calls are case-sensitive, so a caller that leaves one argument in mixed case misses
// matches: "Mail" does not contain "ma".
bool matchesSearch(const QString& lowerTitle, const QString& lowerUsername, const QString& lowerSearch) {
    return lowerTitle.contains(lowerSearch) || lowerUsername.contains(lowerSearch);
}

std::vector<PasswordEntry> visiblePasswordEntries(const std::vector<PasswordEntry>& entries,
                                                  const QString& searchText, PasswordSortOrder order) {
    const QString needle = searchText.toLower();
    std::vector<std::size_t> matching;
    matching.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An empty needle skips the lower-casing of titles and usernames. Filtering before sorting
        // means sort keys are built only for the entries that match.
        if (needle.isEmpty() ||
            matchesSearch(entries[i].title.toLower(), entries[i].username.toLower(), needle)) {
            matching.push_back(i);
        }
    }
    return passwordSortOrder::pick(entries,
                                   passwordSortOrder::sortedPositions(order, entries, std::move(matching)));
}

}  // namespace qm
