/*
 * Checks that the process forbids core dumps and is no longer dumpable. Each check runs in a
 * forked child and answers with its exit code, where 0 is success and another number tells which
 * step failed.
 */
#include "platform/ProcessHardening.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm {
namespace {

// Runs the check in a child process, so this test program stays dumpable.
int inChild(int (*check)()) {
    const pid_t child = ::fork();
    // _exit() skips the exit handlers and buffered output that the child copied from the test
    // program.
    if (child == 0) {
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 100 means that the child did not exit normally; the checks themselves return 0 to 4.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(ProcessHardening, NoCoreDumpAndNoMemoryReadsByOthers) {
    const int result = inChild([] {
        struct rlimit core {};
        if (::prctl(PR_GET_DUMPABLE) != 1) {
            return 1;  // the test needs a dumpable start
        }
        if (!forbidCoreDumps()) {
            return 2;
        }
        if (::prctl(PR_GET_DUMPABLE) != 0) {
            return 3;
        }
        if (::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0) {
            return 4;
        }
        return 0;
    });
    EXPECT_EQ(result, 0);
}

#ifdef NDEBUG
TEST(ProcessHardening, ReleaseBuildsHardenAtStart) {
    EXPECT_EQ(inChild([] { return hardenProcess() && ::prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1; }), 0);
}
#endif

}  // namespace
}  // namespace qm
