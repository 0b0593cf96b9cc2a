#pragma once

#include <QString>

namespace qm {

// The installed program's version and build number.
class PackageInfo {
public:
    virtual ~PackageInfo() = default;
    virtual QString version() const = 0;
    virtual QString buildNumber() const = 0;
    virtual QString appName() const = 0;
};

}  // namespace qm
