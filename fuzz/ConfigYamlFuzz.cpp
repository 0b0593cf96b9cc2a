// libFuzzer target for the YAML configuration file: any bytes must either
// give a configuration or raise the program's own error; nothing may crash.

#include "common/QmError.h"
#include "core/config/AppConfig.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::fuzz::ensureApplication();
    try {
        const qm::AppConfig config = qm::AppConfig::fromYamlText(qm::fuzz::bytes(data, size));
        (void)config;
    } catch (const qm::QmError&) {
    }
    return 0;
}
