#pragma once

#include <QCoroTask>

namespace qm {

class Registry;

// Reloads the item, group, authenticator and recycle bin lists the screens show, after
// the vault changed underneath them (an import, a merge, a download).
QCoro::Task<> reloadVaultLists(Registry& registry);

}  // namespace qm
