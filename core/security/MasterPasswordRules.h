#pragma once

#include <QString>

namespace qm {

// The rules a new master password must pass, wherever it is chosen: the set-up
// screen, the change-password dialog and the command line.
namespace masterPasswordRules {

// Counted in UTF-16 code units, as the fields count characters.
constexpr int minLength = 8;

// Which form asks: the texts for an empty field name it differently.
enum class Form { setup, change };

// What is wrong with each field; an empty text when it is fine.
struct Problems {
    QString password;
    QString confirmation;

    bool ok() const { return password.isEmpty() && confirmation.isEmpty(); }
};

// "请输入密码" / "请输入新密码" when empty, "密码至少需要 8 个字符" when short.
QString passwordProblem(const QString& password, Form form);

// The password's problem, and for the confirmation "请确认密码" / "请确认新密码"
// when empty or "两次输入的密码不一致" when it differs.
Problems check(const QString& password, const QString& confirmation, Form form);

}  // namespace masterPasswordRules
}  // namespace qm
