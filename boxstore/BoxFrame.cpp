/*
 * Encodes and finds the frames of a box file: a 4-byte length, the key, an optional value and a
 * 4-byte checksum. The length counts the whole frame, both fields included, and the checksum
 * covers all that precedes it. parse and scan share one walk that stops at the first frame failing
 * these checks, while nextFrameStart searches byte by byte for the next one that passes. A frame
 * with nothing after its key is a deletion.
 */
#include "boxstore/BoxFrame.h"

#include "boxstore/BoxBinary.h"
#include "boxstore/TypeAdapter.h"
#include "common/QmError.h"

#include <zlib.h>
#include <algorithm>
#include <limits>

namespace qm::boxframe {

namespace {

// Builds the number byte by byte, so neither alignment nor the host's byte order matters: 01 02 00
// 00 gives 513.
quint32 readUint32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

}  // namespace

quint32 crc32(const char* data, qint64 size) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const auto* p = reinterpret_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes the size as a uInt, which a qint64 may exceed, so larger input goes through
        // in pieces of at most 1 GiB, each continuing the running checksum.
        const uInt chunk = size > qint64(1) << 30 ? uInt(1) << 30 : uInt(size);
        crc = ::crc32(crc, p, chunk);
        p += chunk;
        size -= chunk;
    }
    return quint32(crc);
}

QByteArray encode(const BoxKey& key, const BoxValue* value, const TypeAdapterRegistry& adapters) {
    BoxWriter writer(adapters);
    writer.writeUint32(0);  // length, filled in below
    writer.writeKey(key);
    if (value) {
        writer.writeValue(*value);
    }
    QByteArray& frame = writer.buffer();
    // The 4 added bytes are the checksum, not yet written: a buffer of 10 bytes gives a length of
    // 14.
    const qint64 length = qint64(frame.size()) + 4;
    if (length > std::numeric_limits<quint32>::max()) {
        throw QmError(QStringLiteral("Value too large to store"));
    }
    for (int i = 0; i < 4; ++i) {
        frame[i] = char((quint64(length) >> (8 * i)) & 0xff);
    }
    // Must follow the loop that fills in the length, because the checksum covers those bytes too.
    const quint32 checksum = crc32(frame.constData(), frame.size());
    writer.writeUint32(checksum);
    // frame refers to the writer's own buffer, so without the move the return would copy it.
    return std::move(frame);
}

namespace {

// Walks the frames from offset 0 and hands each one with a correct length and
// checksum to onFrame, as a reader over its key and value bytes. Returns the
// end of the last good frame; content errors become BoxFrameError.
template <class OnFrame>
qint64 walk(const char* data, qint64 size, qint64 pos, const TypeAdapterRegistry& adapters,
            OnFrame&& onFrame) {
    while (pos < size) {
        const qint64 left = size - pos;
        if (left < 4) {
            break;
        }
        const quint32 length = readUint32(data + pos);
        // The lower bound keeps the unsigned subtractions below (length - 4 and length -
        // minimumLength) from wrapping; the upper bound keeps the checksum read inside the data.
        if (length < minimumLength || qint64(length) > left) {
            break;
        }
        if (crc32(data + pos, length - 4) != readUint32(data + pos + length - 4)) {
            break;
        }
        // The callback runs inside the try as well, so a QmError it throws is also reported as a
        // BoxFrameError for this frame.
        try {
            BoxReader reader(data + pos + 4, length - minimumLength, adapters);
            onFrame(reader, pos, length);
        } catch (const QmError& error) {
            throw BoxFrameError{pos, length, error.message()};
        }
        pos += length;
    }
    return pos;
}

}  // namespace

qint64 parse(const char* data, qint64 size, const TypeAdapterRegistry& adapters,
             const std::function<void(BoxFrame&&)>& onFrame) {
    return walk(data, size, 0, adapters, [&](BoxReader& reader, qint64 pos, quint32 length) {
        BoxFrame frame{reader.readKey(), std::nullopt, pos, length};
        if (reader.remaining() > 0) {
            frame.value = reader.readValue();
            // Bytes after the value belong to nothing and are skipped.
        }
        onFrame(std::move(frame));
    });
}

qint64 scan(const char* data, qint64 size, const TypeAdapterRegistry& adapters,
            const std::function<void(BoxFrameRef&&)>& onFrame) {
    return scanFrom(data, size, 0, adapters, onFrame);
}

qint64 scanFrom(const char* data, qint64 size, qint64 from, const TypeAdapterRegistry& adapters,
                const std::function<void(BoxFrameRef&&)>& onFrame) {
    return walk(data, size, from, adapters, [&](BoxReader& reader, qint64 pos, quint32 length) {
        // Braced initializers are evaluated left to right, so remaining() is asked after readKey
        // has consumed the key.
        BoxFrameRef frame{reader.readKey(), pos, length, reader.remaining() == 0};
        if (!frame.isDeletion) {
            reader.skipValue();
        }
        onFrame(std::move(frame));
    });
}

// Tests run from cheap to costly at each offset: length, checksum, then decoding. Bytes inside a
// damaged frame can look like a length, so a candidate must pass all three.
qint64 nextFrameStart(const char* data, qint64 size, qint64 from, const TypeAdapterRegistry& adapters) {
    for (qint64 pos = from; pos + qint64(minimumLength) <= size; ++pos) {
        const quint32 length = readUint32(data + pos);
        if (length < minimumLength || qint64(length) > size - pos) {
            continue;
        }
        if (crc32(data + pos, length - 4) != readUint32(data + pos + length - 4)) {
            continue;
        }
        try {
            BoxReader reader(data + pos + 4, length - minimumLength, adapters);
            reader.readKey();
            if (reader.remaining() > 0) {
                reader.skipValue();
            }
            return pos;
        } catch (const QmError&) {
            // A checksum that matches by chance over bytes that decode to nothing.
        }
    }
    return -1;
}

// Checksums are not looked at here. In a stretch of 30 bytes with lengths 12 and 10, the remaining
// 8 bytes with an unusable length count as one more, giving 3.
int framesIn(const char* data, qint64 from, qint64 to) {
    int frames = 0;
    qint64 pos = from;
    while (to - pos >= 4) {
        const quint32 length = readUint32(data + pos);
        if (length < minimumLength || qint64(length) > to - pos) {
            break;
        }
        ++frames;
        pos += length;
    }
    // The rest (or all of it) is one frame whose length field is damaged.
    return pos < to ? frames + 1 : std::max(frames, 1);
}

// Repeats neither the length nor the checksum test, so the frame must have passed them already and
// its bytes must be unchanged.
BoxValue decodeValue(const char* frame, quint32 length, const TypeAdapterRegistry& adapters) {
    BoxReader reader(frame + 4, length - minimumLength, adapters);
    reader.skipKey();
    return reader.readValue();
}

std::optional<BoxValue> decodeMapField(const char* frame, quint32 length, const TypeAdapterRegistry& adapters,
                                       const QString& name) {
    BoxReader reader(frame + 4, length - minimumLength, adapters);
    reader.skipKey();
    return reader.readMapField(name);
}

}  // namespace qm::boxframe
