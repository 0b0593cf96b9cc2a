#pragma once

#include <QLabel>
#include <memory>

namespace qm {

class PackageInfo;

// "v1.0.0" (compact) or "版本 1.0.0", with the build number in the tooltip.
// The package information is read once per process and shared.
class AppVersionLabel : public QLabel {
    Q_OBJECT
public:
    explicit AppVersionLabel(bool compact, QWidget* parent = nullptr);

    // Replaces the source of version and build number (start-up, tests).
    static void setPackageInfo(std::shared_ptr<PackageInfo> info);
    // The program's version and build number, as the labels show them.
    static QString version();
    static QString buildNumber();

private:
    bool _compact;
};

}  // namespace qm
