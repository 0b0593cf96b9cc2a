/*
 * Does the type-erased bookkeeping behind the templates read() and overrideWith(). A first read
 * marks the name as being created, runs the override or the factory, removes the mark and stores
 * the value.
 */
#include "state/registry/Registry.h"

namespace qm {

Registry::~Registry() {
    // Newest first: a value may hold on to what it was built from.
    while (!_creationOrder.isEmpty()) {
        _values.remove(_creationOrder.takeLast());
    }
}

const Registry::Value* Registry::_find(const QString& name, std::type_index type) const {
    const auto it = _values.constFind(name);
    if (it == _values.constEnd()) {
        return nullptr;
    }
    // Values are held as shared_ptr<void>, so the static cast in read() is valid only because of
    // this check.
    if (it->type != type) {
        throw QmError::type(QStringLiteral("%1 holds a value of another type").arg(name));
    }
    return &it.value();
}

void Registry::_checkOverridable(const QString& name) const {
    if (_values.contains(name) || _creating.contains(name)) {
        throw QmError::state(QStringLiteral("%1 was already read and can no longer be overridden").arg(name));
    }
}

void Registry::_beginCreating(const QString& name) {
    // If a reads b and b reads a, the second request for a finds its mark and throws instead of
    // recursing endlessly.
    if (_creating.contains(name)) {
        throw QmError::state(QStringLiteral("%1 depends on itself").arg(name));
    }
    _creating.insert(name);
}

void Registry::_endCreating(const QString& name) {
    _creating.remove(name);
}

void Registry::_store(const QString& name, std::shared_ptr<void> value, std::type_index type) {
    _values.insert(name, Value{std::move(value), type});
    // Appended once the factory has finished: when a reads b, the order is b, a.
    _creationOrder.append(name);
}

const Registry::Override* Registry::_override(const QString& name, std::type_index type) const {
    const auto it = _overrides.constFind(name);
    if (it == _overrides.constEnd()) {
        return nullptr;
    }
    if (it->type != type) {
        throw QmError::type(QStringLiteral("%1 is overridden with a value of another type").arg(name));
    }
    return &it.value();
}

}  // namespace qm
