#pragma once

#include "boxstore/BoxKey.h"
#include "boxstore/BoxValue.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace qm {

class TypeAdapterRegistry;

// One decoded frame of a box file.
struct BoxFrame {
    BoxKey key;
    std::optional<BoxValue> value;  // absent for a deletion frame
    qint64 offset = 0;
    quint32 length = 0;
};

// A frame whose checksum and content were checked but whose value was not
// built; decodeValue builds it from the frame's bytes when it is needed.
struct BoxFrameRef {
    BoxKey key;
    qint64 offset = 0;
    quint32 length = 0;
    bool isDeletion = false;
};

// Thrown when a frame has a correct checksum but content that cannot be
// decoded. Its length is known (the checksum covers it), so an open can set
// the frame aside and read on after it.
struct BoxFrameError {
    qint64 offset;
    quint32 length;
    QString reason;
};

namespace boxframe {

constexpr quint32 minimumLength = 8;

// Encodes a value frame (or a deletion frame when value is nullptr).
QByteArray encode(const BoxKey& key, const BoxValue* value, const TypeAdapterRegistry& adapters);

// Decodes frames from offset 0 and calls onFrame for each, in file order.
// Returns the end of the last good frame: parsing stops at the first frame that
// is short, has a bad length or a wrong checksum. Throws BoxFrameError for an
// undecodable frame whose checksum is right.
qint64 parse(const char* data, qint64 size, const TypeAdapterRegistry& adapters,
             const std::function<void(BoxFrame&&)>& onFrame);

// The same walk as parse, with the same stopping points and errors, but each
// value is only checked, not built: the fast way to open a box.
qint64 scan(const char* data, qint64 size, const TypeAdapterRegistry& adapters,
            const std::function<void(BoxFrameRef&&)>& onFrame);

// scan starting at offset `from` instead of 0.
qint64 scanFrom(const char* data, qint64 size, qint64 from, const TypeAdapterRegistry& adapters,
                const std::function<void(BoxFrameRef&&)>& onFrame);

// The first offset at or after `from` where a whole frame verifies (length
// and checksum) and decodes, or -1 when there is none: where intact frames
// resume after a damaged stretch.
qint64 nextFrameStart(const char* data, qint64 size, qint64 from, const TypeAdapterRegistry& adapters);

// How many frames a damaged stretch [from, to) most likely held: its length
// fields followed while they stay inside it, at least one.
int framesIn(const char* data, qint64 from, qint64 to);

// The value of a value frame that scan accepted (frame points at its length field).
BoxValue decodeValue(const char* frame, quint32 length, const TypeAdapterRegistry& adapters);
// One field of such a frame's map value (see BoxReader::readMapField).
std::optional<BoxValue> decodeMapField(const char* frame, quint32 length, const TypeAdapterRegistry& adapters,
                                       const QString& name);

// CRC-32 (IEEE 802.3, as zlib).
quint32 crc32(const char* data, qint64 size);

}  // namespace boxframe
}  // namespace qm
