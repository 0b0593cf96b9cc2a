#pragma once

#include "platform/FileOpener.h"

namespace qm {

// The desktop's own "open" (ShellExecute, xdg-open, LaunchServices).
class DesktopFileOpener : public FileOpener {
public:
    QCoro::Task<Result> open(QString path) override;
};

}  // namespace qm
