/*
 * Awaits a change and turns a thrown std::exception into its display text; anything else thrown
 * passes on to the caller.
 */
#include "state/foundation/ChangeFailure.h"

#include <exception>

#include "common/QmError.h"

namespace qm {

QCoro::Task<std::optional<QString>> changeFailure(QCoro::Task<> change) {
    std::optional<QString> failure;
    try {
        co_await change;
    } catch (const std::exception& error) {
        failure = errorDisplayText(error);
    }
    co_return failure;
}

}  // namespace qm
