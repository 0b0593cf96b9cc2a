/*
 * Holds the list of password groups as a loading, loaded or failed state and changes it through
 * the storage service. Adding and deleting write to storage first, then log, then reload, so the
 * list shown comes from storage and is not patched in memory.
 */
#include "state/PasswordGroupsNotifier.h"

#include <QPointer>
#include <algorithm>

#include "state/ListNotifierSupport.h"

namespace qm {

namespace {
const QString userSource = QStringLiteral("UserOperation");
}

PasswordGroupsNotifier::PasswordGroupsNotifier(std::shared_ptr<StorageService> storage, LogService& log)
    : StateHolder(PasswordGroupsState::loading()), _storage(std::move(storage)), _log(log) {}

QCoro::Task<> PasswordGroupsNotifier::loadGroups() {
    // The notifier can be destroyed while the coroutine is suspended. The guard then turns null,
    // and it is checked after the await before any member is used.
    QPointer<PasswordGroupsNotifier> guard(this);
    const std::shared_ptr<StorageService> storage = _storage;
    setState(PasswordGroupsState::loading());
    try {
        PasswordGroupList groups = co_await storage->getGroups();
        if (guard) {
            setState(PasswordGroupsState::data(std::move(groups)));
        }
    } catch (const std::exception& error) {
        if (guard) {
            setState(listnotifier::errorState<PasswordGroupList>(error));
        }
    }
}

QCoro::Task<> PasswordGroupsNotifier::addGroup(PasswordGroup group) {
    QPointer<PasswordGroupsNotifier> guard(this);
    const std::shared_ptr<StorageService> storage = _storage;
    try {
        co_await storage->saveGroup(group);
        if (!guard) {
            co_return;
        }
        _log.i(QStringLiteral("新增分组: ") + group.name, userSource);
    } catch (const std::exception& error) {
        if (guard) {
            listnotifier::failIfLoaded(*this, error);
        }
        co_return;
    }
    // Stands outside the try because loadGroups turns its own failures into the error state.
    co_await loadGroups();
}

QCoro::Task<> PasswordGroupsNotifier::deleteGroup(QString id) {
    QPointer<PasswordGroupsNotifier> guard(this);
    const std::shared_ptr<StorageService> storage = _storage;
    if (state().hasError()) {
        co_return;
    }
    try {
        std::optional<PasswordGroup> found;
        // Without a loaded list, found stays empty: the delete still runs, but no log line is
        // written.
        if (const PasswordGroupList* groups = state().dataOrNull()) {
            const auto it = std::find_if(groups->begin(), groups->end(),
                                         [&id](const PasswordGroup& group) { return group.id == id; });
            if (it == groups->end()) {
                // Caught by the handler below, so storage is not asked to delete and the caller
                // sees no exception.
                throw QmError(QStringLiteral("No element"), QmError::Kind::state, QM_TRACE_HERE);
            }
            // A copy, because the list may be replaced during the await and the iterator would
            // then dangle.
            found = *it;
        }
        co_await storage->deleteGroup(id);
        if (!guard) {
            co_return;
        }
        if (found) {
            _log.i(QStringLiteral("删除分组: ") + found->name, userSource);
        }
    } catch (const std::exception& error) {
        if (guard) {
            listnotifier::failIfLoaded(*this, error);
        }
        co_return;
    }
    co_await loadGroups();
}

}  // namespace qm
