/*
 * Connects password groups to the generic stored-list base class, giving _change and _delete the
 * storage call to run and the text to log. Neither the group limit nor duplicate names are checked
 * here; groupRules::addRefusal has that rule.
 */
#include "state/passwords/PasswordGroupsNotifier.h"

namespace qm {

PasswordGroupsNotifier::PasswordGroupsNotifier(std::shared_ptr<StorageService> storage, LogService& log)
    : StoredListNotifier(std::move(storage), log, &StorageService::getGroups) {}

QCoro::Task<> PasswordGroupsNotifier::loadGroups() {
    return _load();
}

QCoro::Task<> PasswordGroupsNotifier::addGroup(PasswordGroup group) {
    // Read the name first: the next statement moves the group into the lambda.
    const QString logLine = QStringLiteral("新增分组: ") + group.name;
    return _change([group = std::move(group)](StorageService& storage) { return storage.saveGroup(group); },
                   logLine);
}

QCoro::Task<> PasswordGroupsNotifier::deleteGroup(QString id) {
    return _delete(
        id, [id](StorageService& storage) { return storage.deleteGroup(id); },
        [](const PasswordGroup& group) { return QStringLiteral("删除分组: ") + group.name; });
}

QCoro::Task<std::optional<PasswordGroup>> PasswordGroupsNotifier::_findStored(StorageService& storage,
                                                                              QString id) {
    // Loads all groups and scans them for the id, which is a by-value parameter and so survives
    // the suspension.
    const std::vector<PasswordGroup> groups = co_await storage.getGroups();
    for (const PasswordGroup& group : groups) {
        if (group.id == id) {
            co_return group;
        }
    }
    co_return std::nullopt;
}

}  // namespace qm
