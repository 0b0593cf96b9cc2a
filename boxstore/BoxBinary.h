#pragma once

#include "boxstore/BoxKey.h"
#include "boxstore/BoxValue.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>

namespace qm {

class TypeAdapterRegistry;

// Reads the little-endian encoding of keys and typed values from a byte range.
// Every error (running past the end, an unknown code, malformed UTF-8) throws
// QmError of kind format.
class BoxReader {
public:
    BoxReader(const char* data, std::size_t size, const TypeAdapterRegistry& adapters);

    std::size_t position() const { return _pos; }
    std::size_t remaining() const { return _size - _pos; }

    quint8 readByte();
    quint32 readUint32();
    double readDouble();
    qint64 readInteger();  // a binary64 number truncated toward zero
    QString readUtf8(std::size_t byteLength);
    QString readText();  // uint32 byte length, then UTF-8
    BoxKey readKey();
    BoxValue readValue();  // type code, then payload
    // The value under a text key of a map value, without building the rest
    // (a repeated key gives its last value, as readValue keeps it); nullopt
    // when the value is not a map or has no such key.
    std::optional<BoxValue> readMapField(const QString& name);
    // Checks a key or a value exactly as reading it would, without building
    // it: whatever these accept, readKey and readValue accept too.
    void skipKey();
    void skipValue();

private:
    void _skipUtf8(std::size_t byteLength);
    template <bool build>
    BoxValue _value();

    const char* _data;
    std::size_t _size;
    std::size_t _pos = 0;
    const TypeAdapterRegistry& _adapters;
    int _depth = 0;
};

// Writes the same encoding into a growing buffer.
class BoxWriter {
public:
    explicit BoxWriter(const TypeAdapterRegistry& adapters);

    void writeByte(quint8 value);
    void writeUint32(quint32 value);
    void writeDouble(double value);
    void writeInteger(qint64 value);
    void writeText(const QString& text);  // uint32 byte length, then UTF-8
    // Throws QmError when a text key is longer than 255 UTF-8 bytes.
    void writeKey(const BoxKey& key);
    // Throws QmError when an object has no registered adapter.
    void writeValue(const BoxValue& value);

    QByteArray& buffer() { return _buffer; }
    const QByteArray& buffer() const { return _buffer; }

private:
    QByteArray _buffer;
    const TypeAdapterRegistry& _adapters;
};

}  // namespace qm
