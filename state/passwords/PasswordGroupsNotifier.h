#pragma once

#include <QCoroTask>
#include <memory>
#include <vector>

#include "core/logging/LogService.h"
#include "core/models/PasswordGroup.h"
#include "core/storage/StorageService.h"
#include "state/foundation/LoadState.h"
#include "state/foundation/StoredListNotifier.h"
#include "state/registry/Registry.h"
#include "state/registry/ServiceProviders.h"

namespace qm {

using PasswordGroupList = std::vector<PasswordGroup>;
using PasswordGroupsState = LoadState<PasswordGroupList>;

// The password groups, in storage order (ascending id). Deleting a group
// leaves the entries that refer to it unchanged. Changes raise their failure
// to the caller after the list was reloaded from storage.
class PasswordGroupsNotifier : public StoredListNotifier<PasswordGroup> {
    Q_OBJECT
public:
    explicit PasswordGroupsNotifier(std::shared_ptr<StorageService> storage,
                                    LogService& log = LogService::instance());

    QCoro::Task<> loadGroups();
    QCoro::Task<> addGroup(PasswordGroup group);
    QCoro::Task<> deleteGroup(QString id);

private:
    QCoro::Task<std::optional<PasswordGroup>> _findStored(StorageService& storage, QString id) override;
};

inline const Provider<PasswordGroupsNotifier> passwordGroupsProvider(
    QStringLiteral("passwordGroupsProvider"), [](Registry& registry) {
        return std::make_shared<PasswordGroupsNotifier>(registry.read(storageServiceProvider));
    });

}  // namespace qm
