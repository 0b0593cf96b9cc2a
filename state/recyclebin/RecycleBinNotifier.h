#pragma once

#include <QCoroTask>
#include <memory>
#include <vector>

#include "core/logging/LogService.h"
#include "core/storage/RecycleBin.h"
#include "core/storage/StorageService.h"
#include "state/foundation/StoredListNotifier.h"
#include "state/passwords/PasswordEntriesNotifier.h"
#include "state/registry/Registry.h"
#include "state/registry/ServiceProviders.h"
#include "state/totp/TotpEntriesNotifier.h"

namespace qm {

using RecycleBinItems = std::vector<RecycleBin::Item>;

// What the recycle bin holds, newest deletion first, for the bin page and
// the command line. A restore goes through the list it returns to (which
// reloads); every change ends with a reload of the bin, and a failed change
// raises after it, as with the other stored lists.
class RecycleBinNotifier : public StoredListNotifier<RecycleBin::Item> {
    Q_OBJECT
public:
    RecycleBinNotifier(std::shared_ptr<StorageService> storage,
                       std::shared_ptr<PasswordEntriesNotifier> passwords,
                       std::shared_ptr<TotpEntriesNotifier> totp, LogService& log = LogService::instance());

    QCoro::Task<> loadItems();
    QCoro::Task<> restore(RecycleBin::Kind kind, QString id);
    // Deletes one record for good.
    QCoro::Task<> purge(RecycleBin::Kind kind, QString id);
    // "清空回收站": deletes every record for good.
    QCoro::Task<> purgeAll();

private:
    std::shared_ptr<PasswordEntriesNotifier> _passwords;
    std::shared_ptr<TotpEntriesNotifier> _totp;
};

inline const Provider<RecycleBinNotifier> recycleBinProvider(QStringLiteral("recycleBinProvider"),
                                                             [](Registry& registry) {
                                                                 return std::make_shared<RecycleBinNotifier>(
                                                                     registry.read(storageServiceProvider),
                                                                     registry.read(passwordEntriesProvider),
                                                                     registry.read(totpEntriesProvider));
                                                             });

}  // namespace qm
