// libFuzzer target for authenticator links: otpauth:// links and the
// otpauth-migration:// export links of phone apps. Any text must be refused
// or give an entry whose values can compute a code; nothing may crash.

#include "common/QmError.h"
#include "core/totp/OtpMigrationLink.h"
#include "core/totp/TotpEntryOtpAuth.h"
#include "core/totp/TotpService.h"
#include "fuzz/FuzzSupport.h"

namespace {

void checkEntry(const qm::TotpEntry& entry) {
    qm::fuzz::require(entry.digits >= 1 && entry.digits <= 10);
    qm::fuzz::require(entry.period >= 1);
    try {
        const QString code = qm::TotpService::generateCode(entry);
        qm::fuzz::require(code.size() >= entry.digits);
    } catch (const qm::QmError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::fuzz::ensureApplication();
    const QString text = QString::fromUtf8(qm::fuzz::bytes(data, size));
    if (const auto entry = qm::parseOtpAuthUri(text)) {
        checkEntry(*entry);
    }
    try {
        const qm::OtpMigrationBatch batch = qm::OtpMigrationLink::decode(text);
        for (const qm::TotpEntry& entry : batch.entries) {
            checkEntry(entry);
        }
    } catch (const qm::QmError&) {
    }
    return 0;
}
