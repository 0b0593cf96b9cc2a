#pragma once

#include "boxstore/BoxBinary.h"
#include "boxstore/BoxValue.h"

#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

namespace qm {

// Reads and writes objects of one type; its values carry type code 32 + typeId().
class TypeAdapter {
public:
    virtual ~TypeAdapter() = default;
    virtual int typeId() const = 0;
    // True when the object is exactly of this adapter's type.
    virtual bool isExactType(const BoxObject& object) const = 0;
    // True when the object belongs to this adapter's type (exactly or derived).
    virtual bool accepts(const BoxObject& object) const { return isExactType(object); }
    virtual std::shared_ptr<const BoxObject> read(BoxReader& reader) const = 0;
    virtual void write(BoxWriter& writer, const BoxObject& object) const = 0;
};

// Adapter for a plain record type T carried as BoxObjectOf<T>.
template <class T>
class TypeAdapterFor : public TypeAdapter {
public:
    virtual T readValue(BoxReader& reader) const = 0;
    virtual void writeValue(BoxWriter& writer, const T& value) const = 0;

    bool isExactType(const BoxObject& object) const override {
        return typeid(object) == typeid(BoxObjectOf<T>);
    }
    std::shared_ptr<const BoxObject> read(BoxReader& reader) const override {
        return std::make_shared<BoxObjectOf<T>>(readValue(reader));
    }
    void write(BoxWriter& writer, const BoxObject& object) const override {
        writeValue(writer, static_cast<const BoxObjectOf<T>&>(object).value);
    }
};

// Registered adapters by identifier, remembering registration order.
class TypeAdapterRegistry {
public:
    static constexpr int maxTypeId = 223;

    // Throws QmError for an identifier outside 0..223 or one already taken.
    void add(std::shared_ptr<const TypeAdapter> adapter);
    bool contains(int typeId) const { return _byId.count(typeId) != 0; }
    const TypeAdapter* byId(int typeId) const;
    // The adapter registered for exactly the object's type, otherwise the first
    // registered one that accepts it; nullptr when none does.
    const TypeAdapter* forObject(const BoxObject& object) const;

private:
    std::map<int, std::shared_ptr<const TypeAdapter>> _byId;
    std::vector<const TypeAdapter*> _ordered;
};

}  // namespace qm
