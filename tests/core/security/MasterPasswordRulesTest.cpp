/*
 * Runs pairs of password and confirmation through the master password rules and compares the exact
 * message expected for each field, where an empty text means no problem. The form changes the
 * wording for empty fields only; the length and mismatch messages are the same for both forms.
 */
#include "core/security/MasterPasswordRules.h"

#include <gtest/gtest.h>

#include <QList>

namespace qm {
namespace {

using masterPasswordRules::Form;

TEST(MasterPasswordRules, MessagesForEachFormAndField) {
    struct Case {
        QString password;
        QString confirmation;
        Form form;
        QString passwordProblem;
        QString confirmationProblem;
    };
    const QString tooShort = QStringLiteral("密码至少需要 8 个字符");
    const QString differs = QStringLiteral("两次输入的密码不一致");
    // Seven characters are one short and eight pass. The confirmation with a trailing space must
    // differ, so neither text may be trimmed before comparing.
    const QList<Case> cases = {
        {"", "", Form::setup, "请输入密码", "请确认密码"},
        {"", "", Form::change, "请输入新密码", "请确认新密码"},
        {"1234567", "1234567", Form::setup, tooShort, ""},
        {"12345678", "12345678", Form::setup, "", ""},
        {"12345678", "12345679", Form::change, "", differs},
        {"12345678", "12345678 ", Form::setup, "", differs},
        // Counted in UTF-16 code units: four astral characters are eight units.
        {"😀😀😀😀", "😀😀😀😀", Form::setup, "", ""},
        {"密码密码密码密", "密码密码密码密", Form::change, tooShort, ""},
        {"        ", "        ", Form::setup, "", ""},  // spaces are characters
    };
    for (const Case& c : cases) {
        const masterPasswordRules::Problems problems =
            masterPasswordRules::check(c.password, c.confirmation, c.form);
        EXPECT_EQ(problems.password, c.passwordProblem) << c.password.toStdString();
        EXPECT_EQ(problems.confirmation, c.confirmationProblem) << c.password.toStdString();
        EXPECT_EQ(problems.ok(), c.passwordProblem.isEmpty() && c.confirmationProblem.isEmpty());
        // The single-field call must agree with check() whatever the confirmation holds.
        EXPECT_EQ(masterPasswordRules::passwordProblem(c.password, c.form), c.passwordProblem);
    }
}

}  // namespace
}  // namespace qm
