#pragma once

#include "platform/Folders.h"

namespace qm {

// The user's folders as the platform names them (QStandardPaths).
class StandardFolders : public Folders {
public:
    QString documents() const override;
    QString downloads() const override;
    QString temporary() const override;
};

}  // namespace qm
