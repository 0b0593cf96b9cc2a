/*
 * Sets TZ if unset; must run before other threads start, since setenv changes shared state.
 */
#include "platform/LocalTimeZone.h"

#include <cstdlib>
#include <ctime>

namespace qm {

void pinLocalTimeZone() {
#ifndef _WIN32
    if (std::getenv("TZ") == nullptr) {
        ::setenv("TZ", ":/etc/localtime", 0);
        ::tzset();
    }
#endif
}

}  // namespace qm
