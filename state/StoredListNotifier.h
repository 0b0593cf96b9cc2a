#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/QmError.h"
#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "state/LoadState.h"
#include "state/StateHolder.h"

namespace qm {

// What the notifiers of stored lists (password entries, groups, authenticator
// entries) share. A load shows loading, then the list or the error. A change
// goes through the storage service, is logged as a user operation and ends
// with a reload; a failed change replaces a loaded list with the error (a
// list still loading or already failed is left as it is) and is not passed to
// the caller. Nothing touches a notifier that is gone; the storage is kept
// for the running operation. T has a text id.
template <typename T>
class StoredListNotifier : public StateHolder<LoadState<std::vector<T>>> {
public:
    using List = std::vector<T>;
    using State = LoadState<List>;

protected:
    using Fetch = std::function<QCoro::Task<List>(StorageService&)>;
    using Change = std::function<QCoro::Task<>(StorageService&)>;

    StoredListNotifier(std::shared_ptr<StorageService> storage, LogService& log, Fetch fetch)
        : StateHolder<State>(State::loading()),
          _storage(std::move(storage)),
          _log(log),
          _fetch(std::move(fetch)) {}

    // Log lines around a load; none by default.
    virtual void _loaded(const List&) {}
    virtual void _shown(std::size_t) {}
    virtual void _loadFailed(const std::exception&) {}

    QCoro::Task<> _load() {
        QPointer<StoredListNotifier> guard(this);
        const std::shared_ptr<StorageService> storage = _storage;
        this->setState(State::loading());
        try {
            List list = co_await _fetch(*storage);
            if (!guard) {
                co_return;
            }
            _loaded(list);
            const std::size_t count = list.size();
            this->setState(State::data(std::move(list)));
            _shown(count);
        } catch (const std::exception& error) {
            if (!guard) {
                co_return;
            }
            _loadFailed(error);
            this->setState(_errorState(error));
        }
    }

    // change, then logLine as a user operation, then a reload.
    QCoro::Task<> _change(Change change, QString logLine) {
        QPointer<StoredListNotifier> guard(this);
        const std::shared_ptr<StorageService> storage = _storage;
        try {
            co_await change(*storage);
            if (!guard) {
                co_return;
            }
            _log.i(logLine, userSource());
        } catch (const std::exception& error) {
            if (guard) {
                _failIfLoaded(error);
            }
            co_return;
        }
        co_await _load();
    }

    // An id missing from a loaded list fails before anything is deleted;
    // while the state is an error nothing happens. logLine names the
    // record that was deleted (when the list was loaded).
    QCoro::Task<> _delete(QString id, Change remove, std::function<QString(const T&)> logLine) {
        QPointer<StoredListNotifier> guard(this);
        const std::shared_ptr<StorageService> storage = _storage;
        if (this->state().hasError()) {
            co_return;  // no list to look the record up in
        }
        try {
            std::optional<T> found;
            if (const List* list = this->state().dataOrNull()) {
                const auto it = std::find_if(list->begin(), list->end(),
                                             [&id](const T& record) { return record.id == id; });
                if (it == list->end()) {
                    throw QmError(QStringLiteral("No element"), QmError::Kind::state, QM_TRACE_HERE);
                }
                found = *it;
            }
            co_await remove(*storage);
            if (!guard) {
                co_return;
            }
            if (found) {
                _log.i(logLine(*found), userSource());
            }
        } catch (const std::exception& error) {
            if (guard) {
                _failIfLoaded(error);
            }
            co_return;
        }
        co_await _load();
    }

    static QString userSource() { return QStringLiteral("UserOperation"); }

    std::shared_ptr<StorageService> _storage;
    LogService& _log;

private:
    static State _errorState(const std::exception& error) {
        const auto* qmError = dynamic_cast<const QmError*>(&error);
        return State::error(errorDisplayText(error), qmError ? qmError->trace() : QString());
    }

    void _failIfLoaded(const std::exception& error) {
        if (this->state().hasData()) {
            this->setState(_errorState(error));
        }
    }

    Fetch _fetch;
};

}  // namespace qm
