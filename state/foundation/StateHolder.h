#pragma once

#include <QList>
#include <QObject>
#include <functional>
#include <utility>

namespace qm {

// Untyped part of a state holder: the change signal, so observers and derived
// values can connect without knowing the state type.
class StateHolderBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Emitted synchronously after every replacement of the state.
    void changed();
};

// Holds one immutable state value. Replacing it notifies the observers
// (synchronously, on the UI thread). Notifiers derive from this.
template <typename S>
class StateHolder : public StateHolderBase {
public:
    explicit StateHolder(S initial = S{}) : _state(std::move(initial)) {}

    // Valid until the next replacement; copy it to keep it longer.
    const S& state() const { return _state; }

    // Replaces the state and emits changed(), even when equal: each
    // replacement is an event for the observers.
    void setState(S next) {
        _state = std::move(next);
        emit changed();
    }

    // Calls the listener with the new state after each replacement, until the
    // context object is destroyed.
    QMetaObject::Connection listen(QObject* context, std::function<void(const S&)> listener) {
        return connect(this, &StateHolderBase::changed, context,
                       [this, listener = std::move(listener)] { listener(_state); });
    }

private:
    S _state;
};

// A state computed from other holders, recomputed whenever one of them
// changes. Its sources must outlive it, or at least must not be read by the
// computation after they are gone (registry entries are destroyed newest first).
template <typename S>
class DerivedHolder : public StateHolder<S> {
public:
    DerivedHolder(std::function<S()> compute, const QList<StateHolderBase*>& sources)
        : StateHolder<S>(compute()), _compute(std::move(compute)) {
        for (StateHolderBase* source : sources) {
            QObject::connect(source, &StateHolderBase::changed, this, [this] { this->setState(_compute()); });
        }
    }

private:
    std::function<S()> _compute;
};

}  // namespace qm
