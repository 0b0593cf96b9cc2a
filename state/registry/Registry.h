#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <typeindex>

#include "common/QmError.h"

namespace qm {

class Registry;

// A named entry of the registry: how to create its value on first read.
// Declared once, usually as an `inline const` global (`storageServiceProvider`).
template <typename T>
class Provider {
public:
    using Factory = std::function<std::shared_ptr<T>(Registry&)>;

    Provider(QString name, Factory factory) : _name(std::move(name)), _factory(std::move(factory)) {}

    const QString& name() const { return _name; }
    const Factory& factory() const { return _factory; }

private:
    QString _name;
    Factory _factory;
};

// Providers that differ by one argument (`entriesByGroupProvider(groupId)`):
// each argument names its own entry, "name(argument)".
template <typename T, typename Arg>
class ProviderFamily {
public:
    using Factory = std::function<std::shared_ptr<T>(Registry&, const Arg&)>;

    ProviderFamily(QString name, Factory factory) : _name(std::move(name)), _factory(std::move(factory)) {}

    Provider<T> operator()(const Arg& arg) const {
        const Factory factory = _factory;
        return Provider<T>(_name + QLatin1Char('(') + QStringLiteral("%1").arg(arg) + QLatin1Char(')'),
                           [factory, arg](Registry& registry) { return factory(registry, arg); });
    }

    const QString& name() const { return _name; }

private:
    QString _name;
    Factory _factory;
};

// Named application-wide values, created on first read and kept until the
// registry is destroyed (newest first, so a value goes before what it was
// built from). The application root owns one; tests make their own.
// Used on the UI thread only.
class Registry {
public:
    Registry() = default;
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The entry's value, created now if it was not read before. A factory may
    // read other entries; a cycle raises a state error.
    template <typename T>
    std::shared_ptr<T> read(const Provider<T>& provider);

    // Replaces how the entry is created. Only before its first read: once a
    // value exists others may hold it, so a later override raises a state error.
    template <typename T>
    void overrideWith(const Provider<T>& provider, typename Provider<T>::Factory factory);
    template <typename T>
    void overrideWithValue(const Provider<T>& provider, std::shared_ptr<T> value);

    // True once the entry's value was created.
    bool isCreated(const QString& name) const { return _values.contains(name); }
    template <typename T>
    bool isCreated(const Provider<T>& provider) const {
        return isCreated(provider.name());
    }

private:
    struct Value {
        std::shared_ptr<void> value;
        std::type_index type;
    };
    struct Override {
        std::function<std::shared_ptr<void>(Registry&)> factory;
        std::type_index type;
    };

    const Value* _find(const QString& name, std::type_index type) const;
    void _checkOverridable(const QString& name) const;
    void _beginCreating(const QString& name);
    void _endCreating(const QString& name);
    void _store(const QString& name, std::shared_ptr<void> value, std::type_index type);
    const Override* _override(const QString& name, std::type_index type) const;

    QHash<QString, Value> _values;
    QList<QString> _creationOrder;
    QHash<QString, Override> _overrides;
    QSet<QString> _creating;
};

template <typename T>
std::shared_ptr<T> Registry::read(const Provider<T>& provider) {
    const std::type_index type(typeid(T));
    if (const Value* existing = _find(provider.name(), type)) {
        return std::static_pointer_cast<T>(existing->value);
    }
    _beginCreating(provider.name());
    std::shared_ptr<T> created;
    try {
        if (const Override* replaced = _override(provider.name(), type)) {
            created = std::static_pointer_cast<T>(replaced->factory(*this));
        } else {
            created = provider.factory()(*this);
        }
    } catch (...) {
        _endCreating(provider.name());
        throw;
    }
    _endCreating(provider.name());
    _store(provider.name(), created, type);
    return created;
}

template <typename T>
void Registry::overrideWith(const Provider<T>& provider, typename Provider<T>::Factory factory) {
    _checkOverridable(provider.name());
    _overrides.insert(provider.name(),
                      Override{[factory = std::move(factory)](Registry& registry) -> std::shared_ptr<void> {
                                   return factory(registry);
                               },
                               std::type_index(typeid(T))});
}

template <typename T>
void Registry::overrideWithValue(const Provider<T>& provider, std::shared_ptr<T> value) {
    overrideWith<T>(provider, [value](Registry&) { return value; });
}

}  // namespace qm
