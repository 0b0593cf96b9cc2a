#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace qm {

// Runs a change of stored data to its end: nothing when it went through, else
// the display text of its error ("Exception: ..."), for a screen to show after
// its own prefix.
QCoro::Task<std::optional<QString>> changeFailure(QCoro::Task<> change);

}  // namespace qm
