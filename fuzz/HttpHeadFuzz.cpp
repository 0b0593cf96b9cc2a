// libFuzzer target for the sync server's request head parser, the first code
// that reads bytes from the network. Any head must be accepted or refused
// with a 4xx/5xx status; an accepted one names a method, an absolute path and
// a length that is not negative. Nothing may crash.

#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "server/HttpHead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray head = qm::fuzz::bytes(data, size);
    qm::server::HttpRequest request;
    if (const auto error = qm::server::parseHttpHead(head, request)) {
        qm::fuzz::require(error->status >= 400 && error->status < 600);
        return 0;
    }
    qm::fuzz::require(!request.method.isEmpty());
    qm::fuzz::require(request.path.startsWith('/'));
    qm::fuzz::require(request.contentLength >= 0);
    return 0;
}
