#include "core/models/PasswordSortOrder.h"

#include <QCoreApplication>
#include <algorithm>

#include "common/StableSort.h"

namespace qm {

namespace passwordSortOrder {

const std::array<PasswordSortOrder, 6>& all() {
    static const std::array<PasswordSortOrder, 6> values = {
        PasswordSortOrder::createdAtDescending, PasswordSortOrder::createdAtAscending,
        PasswordSortOrder::updatedAtDescending, PasswordSortOrder::updatedAtAscending,
        PasswordSortOrder::nameAscending,       PasswordSortOrder::nameDescending,
    };
    return values;
}

QString label(PasswordSortOrder order) {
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

int compareNumbers(qint64 x, qint64 y) {
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Titles by UTF-16 code unit after lower-casing, no locale collation.
int compareKeys(PasswordSortOrder order, const SortKey& a, const SortKey& b) {
    switch (order) {
        case PasswordSortOrder::createdAtDescending:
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

bool before(PasswordSortOrder order, const PasswordEntry& a, const PasswordEntry& b) {
    return before(order, SortKey::of(a), SortKey::of(b));
}

std::vector<PasswordEntry> sort(PasswordSortOrder order, const std::vector<PasswordEntry>& entries) {
    std::vector<PasswordEntry> sorted = entries;
    stableSort(sorted,
               [order](const PasswordEntry& a, const PasswordEntry& b) { return before(order, a, b); });
    return sorted;
}

}  // namespace passwordSortOrder

bool matchesSearch(const QString& lowerTitle, const QString& lowerUsername, const QString& lowerSearch) {
    return lowerTitle.contains(lowerSearch) || lowerUsername.contains(lowerSearch);
}

std::vector<PasswordEntry> visiblePasswordEntries(const std::vector<PasswordEntry>& entries,
                                                  const QString& searchText, PasswordSortOrder order) {
    const QString needle = searchText.toLower();
    if (needle.isEmpty()) {
        return passwordSortOrder::sort(order, entries);
    }
    std::vector<PasswordEntry> matching;
    for (const PasswordEntry& entry : entries) {
        if (matchesSearch(entry.title.toLower(), entry.username.toLower(), needle)) {
            matching.push_back(entry);
        }
    }
    return passwordSortOrder::sort(order, matching);
}

}  // namespace qm
