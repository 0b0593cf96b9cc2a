/*
 * Returns fixed literals; QM_VERSION and QM_BUILD_NUMBER must expand to quoted strings for
 * QStringLiteral.
 */
#include "platform/AppPackageInfo.h"

namespace qm {

QString AppPackageInfo::version() const { return QStringLiteral(QM_VERSION); }
QString AppPackageInfo::buildNumber() const { return QStringLiteral(QM_BUILD_NUMBER); }
QString AppPackageInfo::appName() const { return QStringLiteral("Quillmere"); }

}  // namespace qm
