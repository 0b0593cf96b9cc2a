/*
 * Judges a newly chosen master password and its repeat, returning a translated message per field
 * for the caller to show. check builds on passwordProblem and reads no state.
 */
#include "core/security/MasterPasswordRules.h"

#include <QCoreApplication>

namespace qm::masterPasswordRules {

QString passwordProblem(const QString& password, Form form) {
    if (password.isEmpty()) {
        return form == Form::setup ? QCoreApplication::translate("MasterPasswordRules", "请输入密码")
                                   : QCoreApplication::translate("MasterPasswordRules", "请输入新密码");
    }
    // Emptiness was ruled out above, so this text is for 1 to 7 code units; 8 pass.
    if (password.size() < minLength) {
        return QCoreApplication::translate("MasterPasswordRules", "密码至少需要 %1 个字符").arg(minLength);
    }
    return {};
}

Problems check(const QString& password, const QString& confirmation, Form form) {
    Problems problems;
    problems.password = passwordProblem(password, form);
    // Judged apart from the password's own problem: "abc" with "abd" reports both fields, "abc"
    // twice only the password.
    if (confirmation.isEmpty()) {
        problems.confirmation = form == Form::setup
                                    ? QCoreApplication::translate("MasterPasswordRules", "请确认密码")
                                    : QCoreApplication::translate("MasterPasswordRules", "请确认新密码");
    } else if (confirmation != password) {
        problems.confirmation = QCoreApplication::translate("MasterPasswordRules", "两次输入的密码不一致");
    }
    return problems;
}

}  // namespace qm::masterPasswordRules
