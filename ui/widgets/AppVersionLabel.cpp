/*
 * Supplies the program's version and build number and shows them in a label. The first request
 * reads both from the source into a process-wide cache, which the static getters and the label
 * constructor then share. setPackageInfo has to run before a label is built for that label to show
 * the new source, because the text is set only in the constructor.
 */
#include "ui/widgets/AppVersionLabel.h"

#include <optional>

#include "platform/AppPackageInfo.h"

namespace qm {

namespace {
struct Cached {
    QString version;
    QString buildNumber;
};
std::shared_ptr<PackageInfo>& source() {
    static std::shared_ptr<PackageInfo> info;
    return info;
}
std::optional<Cached>& cache() {
    static std::optional<Cached> value;
    return value;
}
const std::optional<Cached>& packageInfo() {
    if (!cache()) {
        // Without a source set earlier, the platform's own one is made on first use.
        if (!source()) {
            source() = std::make_shared<AppPackageInfo>();
        }
        cache() = Cached{source()->version(), source()->buildNumber()};
    }
    return cache();
}
}  // namespace

void AppVersionLabel::setPackageInfo(std::shared_ptr<PackageInfo> info) {
    source() = std::move(info);
    // Drops the values of the former source, so the next request reads the new one.
    cache().reset();
}

QString AppVersionLabel::version() {
    return packageInfo() ? packageInfo()->version : QString();
}

QString AppVersionLabel::buildNumber() {
    return packageInfo() ? packageInfo()->buildNumber : QString();
}

AppVersionLabel::AppVersionLabel(bool compact, QWidget* parent) : QLabel(parent), _compact(compact) {
    setObjectName(QStringLiteral("qmAppVersion"));
    setAlignment(Qt::AlignCenter);
    setProperty("muted", true);
    setProperty("textStyle", "small");
    const auto& info = packageInfo();
    if (info) {
        setText(_compact ? QStringLiteral("v") + info->version : tr("版本 ") + info->version);
        // Version 1.0.0 with build number 7 ends the tooltip in v1.0.0+7.
        setToolTip(QStringLiteral("Quillmere v") + info->version + QLatin1Char('+') + info->buildNumber);
    }
}

}  // namespace qm
