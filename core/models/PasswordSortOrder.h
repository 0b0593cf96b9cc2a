#pragma once

#include <QString>
#include <array>
#include <vector>

#include "core/models/PasswordEntry.h"

namespace qm {

// The orders offered on the passwords screen, in menu order.
enum class PasswordSortOrder {
    createdAtDescending,
    createdAtAscending,
    updatedAtDescending,
    updatedAtAscending,
    nameAscending,
    nameDescending,
};

namespace passwordSortOrder {

const std::array<PasswordSortOrder, 6>& all();
// Menu label: "创建时间（最新优先）", ...
QString label(PasswordSortOrder order);
// "createdAtDescending"
QString name(PasswordSortOrder order);
// "PasswordSortOrder.createdAtDescending"
QString toString(PasswordSortOrder order);

// What the orders compare, computed once per entry so that sorting many
// entries does no time-zone lookups or lower-casing per comparison.
struct SortKey {
    qint64 createdMicros = 0;
    qint64 updatedMicros = 0;
    QString lowerTitle;
    QString id;
    static SortKey of(const PasswordEntry& entry);
};

// True when a goes before b. Ties of the order's key are broken by id,
// ascending, in every order, so the order is total.
bool before(PasswordSortOrder order, const SortKey& a, const SortKey& b);
// A sorted copy; the argument is left unchanged.
std::vector<PasswordEntry> sort(PasswordSortOrder order, const std::vector<PasswordEntry>& entries);

}  // namespace passwordSortOrder

// Whether an entry matches a search: its lower-cased title, or else its
// lower-cased username, contains the lower-cased search text.
bool matchesSearch(const QString& lowerTitle, const QString& lowerUsername, const QString& lowerSearch);

// The list the passwords screen shows: the entries whose lower-cased title, or
// else username, contains the lower-cased search text (not trimmed; empty
// keeps all), sorted by the order.
std::vector<PasswordEntry> visiblePasswordEntries(const std::vector<PasswordEntry>& entries,
                                                  const QString& searchText, PasswordSortOrder order);

}  // namespace qm
