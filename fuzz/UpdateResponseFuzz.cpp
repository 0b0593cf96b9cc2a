// libFuzzer target for update-server answers: JSON text to an update
// description. Refusals are QmErrors; nothing may crash or recurse deeply.

#include "common/QmError.h"
#include "core/json/JsonText.h"
#include "core/update/UpdateInfo.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::fuzz::ensureApplication();
    try {
        const auto json = qm::jsontext::parse(qm::fuzz::bytes(data, size));
        const qm::UpdateInfo info = qm::UpdateInfo::fromJson(json);
        // What was accepted must write back and read again to the same value.
        qm::fuzz::require(qm::UpdateInfo::fromJson(info.toJson()) == info);
    } catch (const qm::QmError&) {
    }
    return 0;
}
