#pragma once

#include <QCoroTask>
#include <QString>

namespace qm {

class Registry;

// Moves the vault to another data directory and remembers it for the next
// start (empty path: the default directory). When the new directory cannot
// be remembered, the vault goes back to where it was, so the next start
// still finds everything. Raises with the reason of the failure; returns the
// directory now in use.
QCoro::Task<QString> moveDataDirectory(Registry& registry, QString path, bool replaceEarlierCopy);

}  // namespace qm
