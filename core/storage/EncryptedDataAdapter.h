#pragma once

#include "boxstore/TypeAdapter.h"
#include "core/models/EncryptedData.h"

namespace qm {

// Box store adapter for EncryptedData (identifier 0, value code 32). Payload:
// field count 3, then (field index, text value) for nonce 0, ciphertext 1, tag 2.
class EncryptedDataAdapter : public TypeAdapterFor<EncryptedData> {
public:
    static constexpr int id = 0;

    int typeId() const override { return id; }
    EncryptedData readValue(BoxReader& reader) const override;
    void writeValue(BoxWriter& writer, const EncryptedData& value) const override;

    std::size_t hash() const { return static_cast<std::size_t>(typeId()); }
    bool operator==(const EncryptedDataAdapter& other) const { return typeId() == other.typeId(); }
};

}  // namespace qm
