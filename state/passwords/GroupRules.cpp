/*
 * Holds the decisions about password groups, working on lists the caller passes in. newGroup
 * checks neither the limit nor the name, so addRefusal has to be asked first. Results are copies
 * that stay valid when the caller's list changes.
 */
#include "state/passwords/GroupRules.h"

#include <algorithm>
#include <tuple>

#include <QCoreApplication>
#include <QUuid>

namespace qm::groupRules {

std::optional<QString> addRefusal(const std::vector<PasswordGroup>& groups, const QString& name) {
    // Checked before the name, so with five groups a duplicate name is reported as the limit.
    if (groups.size() >= static_cast<size_t>(maxGroups)) {
        return QCoreApplication::translate("GroupRules", "最多只能创建5个分组");
    }
    for (const PasswordGroup& group : groups) {
        if (group.name == name) {  // case-sensitive on purpose
            return QCoreApplication::translate("GroupRules", "分组\"%1\"已存在").arg(name);
        }
    }
    return std::nullopt;
}

PasswordGroup newGroup(const QString& name, qint64 existingCount) {
    PasswordGroup group;
    group.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    group.name = name;
    // With three groups the new one gets 3. After deletions a number can occur twice; inListOrder
    // then falls back to the creation time.
    group.order = existingCount;
    group.createdAt = group.updatedAt = Timestamp::now();
    return group;
}

std::optional<PasswordGroup> find(const std::vector<PasswordGroup>& groups, const QString& idOrName) {
    for (const PasswordGroup& group : groups) {
        if (group.id == idOrName) {
            return group;
        }
    }
    // A second pass, so an id match anywhere in the list beats a name match, even an earlier one.
    for (const PasswordGroup& group : groups) {
        if (group.name == idOrName) {
            return group;
        }
    }
    return std::nullopt;
}

QString nameOf(const std::vector<PasswordGroup>& groups, const QString& groupId) {
    for (const PasswordGroup& group : groups) {
        if (group.id == groupId) {
            return group.name;
        }
    }
    return QCoreApplication::translate("GroupRules", noGroupName);
}

std::vector<PasswordGroup> inListOrder(std::vector<PasswordGroup> groups) {
    std::sort(groups.begin(), groups.end(), [](const PasswordGroup& a, const PasswordGroup& b) {
        const auto key = [](const PasswordGroup& g) {
            return std::make_tuple(g.order, g.createdAt.microsSinceEpoch(), g.id);
        };
        // Tuples compare field by field; std::sort is not stable, so the final id is what fixes
        // the order of ties.
        return key(a) < key(b);
    });
    return groups;
}

}  // namespace qm::groupRules
