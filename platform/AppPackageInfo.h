#pragma once

#include "platform/PackageInfo.h"

namespace qm {

// Version and build number fixed at build time.
class AppPackageInfo : public PackageInfo {
public:
    QString version() const override;
    QString buildNumber() const override;
    QString appName() const override;
};

}  // namespace qm
