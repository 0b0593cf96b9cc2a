#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QString>

class QWidget;

namespace qm {

class Registry;

// Gate for sensitive actions ("编辑密码", "复制密码"): yes when the action
// may go ahead, asking for a proof only when the last one is too old.
QCoro::Task<bool> requestPasswordVerification(QWidget* screen, Registry& registry, QString operationTitle);
// Always asks for the master password (changing it, a plain export).
QCoro::Task<bool> requestMasterPasswordVerification(
    QWidget* screen, Registry& registry,
    QString operationTitle = QCoreApplication::translate("PasswordVerification", "修改主密码"));

}  // namespace qm
