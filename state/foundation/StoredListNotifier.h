#pragma once

#include <QCoroTask>
#include <QMetaMethod>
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
#include "state/foundation/LoadState.h"
#include "state/foundation/StateHolder.h"

namespace qm {

// What the notifiers of stored lists (password entries, groups, authenticator
// entries) share. A load shows loading, then the list or the error. A change
// goes through the storage service, is logged as a user operation and ends
// with a reload. A failed change is raised to the caller after the list was
// reloaded from storage: the page keeps showing what is stored and never the
// change's error (only a failing reload ends in the error state). Nothing
// touches a notifier that is gone; the storage is kept for the running
// operation. T has a text id.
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
    // The stored record with the id, for a delete while no list was ever loaded.
    virtual QCoro::Task<std::optional<T>> _findStored(StorageService&, QString) { co_return std::nullopt; }

    QCoro::Task<> _load() {
        QPointer<StoredListNotifier> guard(this);
        const std::shared_ptr<StorageService> storage = _storage;
        _asked = true;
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

    // change, then logLine as a user operation, then a reload; a failure is
    // raised after the reload.
    QCoro::Task<> _change(Change change, QString logLine) {
        QPointer<StoredListNotifier> guard(this);
        const std::shared_ptr<StorageService> storage = _storage;
        std::exception_ptr failure;
        try {
            QCoro::Task<> changing = change(*storage);
            co_await changing;
            if (guard) {
                _log.i(logLine, userSource());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        QCoro::Task<> ending = _endChange(guard, failure);
        co_await ending;
    }

    // An id missing from a loaded list (or, when no list was ever loaded,
    // from storage) fails before anything is deleted, and so does a list that
    // failed to load (there is nothing to look the record up in). logLine
    // names the record that was deleted (unless a load was still running).
    QCoro::Task<> _delete(QString id, Change remove, std::function<QString(const T&)> logLine) {
        QPointer<StoredListNotifier> guard(this);
        const std::shared_ptr<StorageService> storage = _storage;
        std::exception_ptr failure;
        try {
            std::optional<T> found;
            if (this->state().hasError()) {
                (void)this->state().data();  // raises: no list to look the record up in
            }
            bool known = true;
            if (const List* list = this->state().dataOrNull()) {
                const auto it = std::find_if(list->begin(), list->end(),
                                             [&id](const T& record) { return record.id == id; });
                known = it != list->end();
                if (known) {
                    found = *it;
                }
            } else if (!_asked) {
                QCoro::Task<std::optional<T>> finding = _findStored(*storage, id);
                found = co_await finding;
                known = found.has_value();
            }
            if (!known) {
                throw QmError(QStringLiteral("No element"), QmError::Kind::state, QM_TRACE_HERE);
            }
            QCoro::Task<> removing = remove(*storage);
            co_await removing;
            if (guard && found) {
                _log.i(logLine(*found), userSource());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        QCoro::Task<> ending = _endChange(guard, failure);
        co_await ending;
    }

    static QString userSource() { return QStringLiteral("UserOperation"); }

    std::shared_ptr<StorageService> _storage;
    LogService& _log;

private:
    static State _errorState(const std::exception& error) {
        const auto* qmError = dynamic_cast<const QmError*>(&error);
        return State::error(errorDisplayText(error), qmError ? qmError->trace() : QString());
    }

    // The reload that ends every change, then the change's failure, if any.
    // The rethrow happens outside any catch block, after the suspension.
    QCoro::Task<> _endChange(QPointer<StoredListNotifier> guard, std::exception_ptr failure) {
        if (guard && (_asked || _watched())) {
            QCoro::Task<> reloading = _load();
            co_await reloading;
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    bool _watched() const {
        return this->isSignalConnected(QMetaMethod::fromSignal(&StateHolderBase::changed));
    }

    Fetch _fetch;
    // Whether a list was ever asked for: until then (and while nobody
    // watches) changes read nothing back.
    bool _asked = false;
};

}  // namespace qm
