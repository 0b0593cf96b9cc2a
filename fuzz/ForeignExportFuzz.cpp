// libFuzzer target for the export files of other apps (CSV, JSON and link
// lists): any bytes give items or a QmError, with and without a named format.

#include "common/QmError.h"
#include "core/import/ForeignExport.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::fuzz::ensureApplication();
    if (size == 0) {
        return 0;
    }
    // The first byte picks a format (or detection), the rest is the file.
    const auto& formats = qm::foreignFormat::all();
    const size_t pick = data[0] % (formats.size() + 1);
    const QByteArray file = qm::fuzz::bytes(data + 1, size - 1);
    try {
        const auto read = qm::readForeignExport(
            file, pick == formats.size() ? std::nullopt : std::optional<qm::ForeignFormat>(formats[pick]));
        for (const auto& entry : read.totpEntries) {
            qm::fuzz::require(entry.digits >= 1 && entry.digits <= 10 && entry.period >= 1);
        }
    } catch (const qm::QmError&) {
    }
    return 0;
}
