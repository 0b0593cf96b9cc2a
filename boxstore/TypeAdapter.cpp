/*
 * Keeps the registered adapters in two views: a map by identifier, which owns them, and a list of
 * plain pointers in registration order, which forObject searches. add fills both after its checks,
 * so a rejected adapter changes neither.
 */
#include "boxstore/TypeAdapter.h"

#include "common/QmError.h"

namespace qm {

void TypeAdapterRegistry::add(std::shared_ptr<const TypeAdapter> adapter) {
    if (!adapter) {
        throw QmError(QStringLiteral("No type adapter given"));
    }
    const int id = adapter->typeId();
    if (id < 0 || id > maxTypeId) {
        throw QmError(
            QStringLiteral("TypeId %1 not allowed. Type ids must be in the range 0 <= typeId <= %2.")
                .arg(id)
                .arg(maxTypeId));
    }
    if (contains(id)) {
        throw QmError(QStringLiteral("There is already a TypeAdapter for typeId %1.").arg(id));
    }
    // Must come before the next line, which moves the pointer out of adapter.
    _ordered.push_back(adapter.get());
    _byId.emplace(id, std::move(adapter));
}

const TypeAdapter* TypeAdapterRegistry::byId(int typeId) const {
    auto it = _byId.find(typeId);
    return it == _byId.end() ? nullptr : it->second.get();
}

const TypeAdapter* TypeAdapterRegistry::forObject(const BoxObject& object) const {
    for (const TypeAdapter* adapter : _ordered) {
        if (adapter->isExactType(object)) {
            return adapter;
        }
    }
    // A second pass, so an exact match registered late still beats an earlier adapter that merely
    // accepts the object.
    for (const TypeAdapter* adapter : _ordered) {
        if (adapter->accepts(object)) {
            return adapter;
        }
    }
    return nullptr;
}

}  // namespace qm
