#pragma once

#include <memory>

#include "platform/Folders.h"
#include "platform/StandardFolders.h"
#include "state/Registry.h"

namespace qm {

// The user's well-known folders (backup files go to downloads). Start-up
// installs the ones it used; tests install temporary ones.
inline const Provider<Folders> foldersProvider(QStringLiteral("foldersProvider"),
                                               [](Registry&) -> std::shared_ptr<Folders> {
                                                   return std::make_shared<StandardFolders>();
                                               });

}  // namespace qm
