/*
 * Stores a sealed secret as three texts, each behind its index byte. The writer puts them out in a
 * fixed order, while the reader goes by index and accepts them in whatever order they come.
 */
#include "core/storage/EncryptedDataAdapter.h"

#include "common/QmError.h"

#include <map>

namespace qm {

EncryptedData EncryptedDataAdapter::readValue(BoxReader& reader) const {
    const int count = reader.readByte();
    // An index beyond 2 is read and then ignored, so the reader still ends up behind the value; a
    // repeated index keeps its last value.
    std::map<int, BoxValue> fields;
    for (int i = 0; i < count; ++i) {
        const int index = reader.readByte();
        fields[index] = reader.readValue();
    }
    auto text = [&](int index, const char* name) {
        auto it = fields.find(index);
        if (it == fields.end() || !it->second.isText()) {
            throw QmError::type(QStringLiteral("EncryptedData field %1 (%2) must be a text")
                                    .arg(index)
                                    .arg(QLatin1String(name)));
        }
        return it->second.toText();
    };
    return EncryptedData{text(0, "nonce"), text(1, "ciphertext"), text(2, "tag")};
}

void EncryptedDataAdapter::writeValue(BoxWriter& writer, const EncryptedData& value) const {
    writer.writeByte(3);
    writer.writeByte(0);
    writer.writeValue(BoxValue(value.nonce));
    writer.writeByte(1);
    writer.writeValue(BoxValue(value.ciphertext));
    writer.writeByte(2);
    writer.writeValue(BoxValue(value.tag));
}

}  // namespace qm
