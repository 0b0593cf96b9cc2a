#pragma once

#include <QCoreApplication>
#include <QString>
#include <exception>
#include <string>

namespace qm {

// Raised when a backup cannot be opened with the key at hand but carries a
// salt, so the password it was exported with can open it. Callers catch this
// kind to ask for that password.
class BackupPasswordRequired : public std::exception {
public:
    static QString text() {
        return QCoreApplication::translate("BackupPasswordRequired", "请输入导出此备份时使用的密码");
    }

    QString displayText() const { return text(); }
    const char* what() const noexcept override;
};

}  // namespace qm
