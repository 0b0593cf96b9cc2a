/*
 * Switches off memory dumps through the system calls each platform offers; where neither block
 * compiles, nothing is done and the result is true.
 */
#include "platform/ProcessHardening.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

namespace qm {

bool forbidCoreDumps() {
    bool ok = true;
#ifdef __linux__
    // The call stands left of && so that it runs whatever ok holds; one refused step does not skip
    // the other.
    ok = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && ok;
#endif
#if defined(__unix__) || defined(__APPLE__)
    const struct rlimit none { 0, 0 };
    ok = ::setrlimit(RLIMIT_CORE, &none) == 0 && ok;
#endif
    return ok;
}

bool hardenProcess() {
#ifdef NDEBUG
    return forbidCoreDumps();
#else
    return true;
#endif
}

}  // namespace qm
