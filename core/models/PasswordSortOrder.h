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

// True when a goes before b. Ties of the order's key are broken by id,
// ascending, in every order, so the order is total.
bool before(PasswordSortOrder order, const PasswordEntry& a, const PasswordEntry& b);
// A sorted copy; the argument is left unchanged.
std::vector<PasswordEntry> sort(PasswordSortOrder order, const std::vector<PasswordEntry>& entries);

}  // namespace passwordSortOrder

// The list the passwords screen shows: the entries whose lower-cased title, or
// else username, contains the lower-cased search text (not trimmed; empty
// keeps all), sorted by the order.
std::vector<PasswordEntry> visiblePasswordEntries(const std::vector<PasswordEntry>& entries,
                                                  const QString& searchText, PasswordSortOrder order);

}  // namespace qm
