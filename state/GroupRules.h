#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/models/PasswordGroup.h"

namespace qm {

// The rules for adding a group, shared by the passwords page and the command line.
namespace groupRules {

constexpr int maxGroups = 5;

// Why a group of that name cannot be added to these groups ("最多只能创建5个分组",
// "分组"<name>"已存在"), or nothing when it can.
std::optional<QString> addRefusal(const std::vector<PasswordGroup>& groups, const QString& name);

// A new group with a random id, placed after the existing ones.
PasswordGroup newGroup(const QString& name, qint64 existingCount);

}  // namespace groupRules
}  // namespace qm
