// libFuzzer target for the box file frame parser: any byte string must parse
// without crashing, and every frame it accepts must re-encode to bytes that
// parse back to the same encoding. The checking scan used to open boxes must
// stop where the parser stops, fail where it fails, and every value it
// accepts must decode to the parser's value.

#include "boxstore/BoxFrame.h"
#include "boxstore/TypeAdapter.h"
#include "common/QmError.h"
#include "core/storage/EncryptedDataAdapter.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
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

// The scan's outcome: the end it reached (or -1 - the offset it failed at) and
// the frames it accepted.
std::pair<qint64, std::vector<qm::BoxFrameRef>> scanned(const char* data, qint64 size) {
    std::vector<qm::BoxFrameRef> refs;
    try {
        const qint64 end = qm::boxframe::scan(data, size, adapters(),
                                              [&](qm::BoxFrameRef&& ref) { refs.push_back(std::move(ref)); });
        return {end, std::move(refs)};
    } catch (const qm::BoxFrameError& error) {
        return {-1 - error.offset, std::move(refs)};
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* rawData, size_t rawSize) {
    QByteArray wrapped;
    const uint8_t* data = rawData;
    size_t size = rawSize;
    if (rawSize > 0 && (rawData[0] & 1)) {
        wrapped = framed(rawData + 1, rawSize - 1);
        data = reinterpret_cast<const uint8_t*>(wrapped.constData());
        size = size_t(wrapped.size());
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto [scanEnd, refs] = scanned(bytes, qint64(size));
    std::vector<qm::BoxFrame> frames;
    qint64 end = 0;
    try {
        end = qm::boxframe::parse(bytes, qint64(size), adapters(),
                                  [&](qm::BoxFrame&& frame) { frames.push_back(std::move(frame)); });
    } catch (const qm::BoxFrameError& error) {
        if (error.offset < 0 || quint64(error.offset) >= size || scanEnd != -1 - error.offset) {
            std::abort();
        }
        return 0;
    }
    if (end < 0 || quint64(end) > size || scanEnd != end || refs.size() != frames.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < refs.size(); ++i) {
        const qm::BoxFrameRef& ref = refs[i];
        const qm::BoxFrame& frame = frames[i];
        if (!(ref.key == frame.key) || ref.offset != frame.offset || ref.length != frame.length ||
            ref.isDeletion != !frame.value) {
            std::abort();
        }
        if (frame.value) {
            const qm::BoxValue value = qm::boxframe::decodeValue(bytes + ref.offset, ref.length, adapters());
            if (encode({ref.key, value, ref.offset, ref.length}) != encode(frame)) {
                std::abort();
            }
        }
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
