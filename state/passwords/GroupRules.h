#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/models/PasswordGroup.h"

namespace qm {

// The rules of groups, shared by the passwords page and the command line.
namespace groupRules {

constexpr int maxGroups = 5;
// The group id of an item in no group; no group ever has it (groups get random ids).
constexpr const char* noGroupId = "default";
// What an item in no group (or in a group since deleted) shows as its group.
constexpr const char* noGroupName = QT_TRANSLATE_NOOP("GroupRules", "无分组");

// Why a group of that name cannot be added to these groups ("最多只能创建5个分组",
// "分组"<name>"已存在"), or nothing when it can.
std::optional<QString> addRefusal(const std::vector<PasswordGroup>& groups, const QString& name);

// A new group with a random id, placed after the existing ones.
PasswordGroup newGroup(const QString& name, qint64 existingCount);

// The group with that id, else the group with that name; nothing when neither
// exists. Lets a person name a group either way.
std::optional<PasswordGroup> find(const std::vector<PasswordGroup>& groups, const QString& idOrName);

// The groups in list order: their order number, then creation time (the id
// decides between equal ones, so the order never depends on storage).
std::vector<PasswordGroup> inListOrder(std::vector<PasswordGroup> groups);

// The name of the item's group, noGroupName when it is in none or its group is gone.
QString nameOf(const std::vector<PasswordGroup>& groups, const QString& groupId);

}  // namespace groupRules
}  // namespace qm
