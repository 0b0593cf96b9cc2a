// libFuzzer target for the box file frame parser: any byte string must parse
// without crashing, and every frame it accepts must re-encode to bytes that
// parse back to the same encoding.

#include "boxstore/BoxFrame.h"
#include "boxstore/TypeAdapter.h"
#include "common/QmError.h"
#include "core/models/EncryptedDataAdapter.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const qm::TypeAdapterRegistry& adapters() {
    static const qm::TypeAdapterRegistry registry = [] {
        qm::TypeAdapterRegistry r;
        r.add(std::make_shared<qm::EncryptedDataAdapter>());
        return r;
    }();
    return registry;
}

QByteArray encode(const qm::BoxFrame& frame) {
    return qm::boxframe::encode(frame.key, frame.value ? &*frame.value : nullptr, adapters());
}

// Random bytes rarely carry a right checksum, so inputs whose first byte is odd
// are taken as the key and value of one frame and framed here first.
QByteArray framed(const uint8_t* data, size_t size) {
    QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray out(4, '\0');
    const quint32 length = quint32(body.size() + 8);
    for (int i = 0; i < 4; ++i) {
        out[i] = char((length >> (8 * i)) & 0xff);
    }
    out += body;
    const quint32 crc = qm::boxframe::crc32(out.constData(), out.size());
    for (int i = 0; i < 4; ++i) {
        out += char((crc >> (8 * i)) & 0xff);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* rawData, size_t rawSize) {
    QByteArray wrapped;
    const uint8_t* data = rawData;
    size_t size = rawSize;
    if (rawSize > 0 && (rawData[0] & 1)) {
        wrapped = framed(rawData + 1, rawSize - 1);
        data = reinterpret_cast<const uint8_t*>(wrapped.constData());
        size = size_t(wrapped.size());
    }
    std::vector<qm::BoxFrame> frames;
    qint64 end = 0;
    try {
        end = qm::boxframe::parse(reinterpret_cast<const char*>(data), qint64(size), adapters(),
                                  [&](qm::BoxFrame&& frame) { frames.push_back(std::move(frame)); });
    } catch (const qm::BoxFrameError& error) {
        if (error.offset < 0 || quint64(error.offset) >= size) {
            std::abort();
        }
        return 0;
    }
    if (end < 0 || quint64(end) > size) {
        std::abort();
    }
    for (const qm::BoxFrame& frame : frames) {
        const QByteArray once = encode(frame);
        std::vector<qm::BoxFrame> again;
        const qint64 againEnd = qm::boxframe::parse(once.constData(), once.size(), adapters(),
                                                    [&](qm::BoxFrame&& f) { again.push_back(std::move(f)); });
        if (againEnd != once.size() || again.size() != 1 || encode(again.front()) != once) {
            std::abort();
        }
    }
    return 0;
}
