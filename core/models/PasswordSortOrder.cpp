#include "core/models/PasswordSortOrder.h"

#include <algorithm>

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
            return QStringLiteral("创建时间（最新优先）");
        case PasswordSortOrder::createdAtAscending:
            return QStringLiteral("创建时间（最早优先）");
        case PasswordSortOrder::updatedAtDescending:
            return QStringLiteral("更新时间（最近优先）");
        case PasswordSortOrder::updatedAtAscending:
            return QStringLiteral("更新时间（最早优先）");
        case PasswordSortOrder::nameAscending:
            return QStringLiteral("名称（升序）");
        case PasswordSortOrder::nameDescending:
            return QStringLiteral("名称（降序）");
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

int compareInstants(const Timestamp& a, const Timestamp& b) {
    const qint64 x = a.microsSinceEpoch();
    const qint64 y = b.microsSinceEpoch();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// By UTF-16 code unit, no locale collation.
int compareTitles(const PasswordEntry& a, const PasswordEntry& b) {
    return QString::compare(a.title.toLower(), b.title.toLower(), Qt::CaseSensitive);
}

int compareKeys(PasswordSortOrder order, const PasswordEntry& a, const PasswordEntry& b) {
    switch (order) {
        case PasswordSortOrder::createdAtDescending:
            return compareInstants(b.createdAt, a.createdAt);
        case PasswordSortOrder::createdAtAscending:
            return compareInstants(a.createdAt, b.createdAt);
        case PasswordSortOrder::updatedAtDescending:
            return compareInstants(b.updatedAt, a.updatedAt);
        case PasswordSortOrder::updatedAtAscending:
            return compareInstants(a.updatedAt, b.updatedAt);
        case PasswordSortOrder::nameAscending:
            return compareTitles(a, b);
        case PasswordSortOrder::nameDescending:
            return compareTitles(b, a);
    }
    return 0;
}

}  // namespace

bool before(PasswordSortOrder order, const PasswordEntry& a, const PasswordEntry& b) {
    const int byKey = compareKeys(order, a, b);
    if (byKey != 0) {
        return byKey < 0;
    }
    return QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
}

std::vector<PasswordEntry> sort(PasswordSortOrder order, const std::vector<PasswordEntry>& entries) {
    std::vector<PasswordEntry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [order](const PasswordEntry& a, const PasswordEntry& b) { return before(order, a, b); });
    return sorted;
}

}  // namespace passwordSortOrder

std::vector<PasswordEntry> visiblePasswordEntries(const std::vector<PasswordEntry>& entries,
                                                  const QString& searchText, PasswordSortOrder order) {
    const QString needle = searchText.toLower();
    if (needle.isEmpty()) {
        return passwordSortOrder::sort(order, entries);
    }
    std::vector<PasswordEntry> matching;
    for (const PasswordEntry& entry : entries) {
        if (entry.title.toLower().contains(needle) || entry.username.toLower().contains(needle)) {
            matching.push_back(entry);
        }
    }
    return passwordSortOrder::sort(order, matching);
}

}  // namespace qm
