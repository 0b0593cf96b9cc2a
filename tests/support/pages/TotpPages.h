#pragma once

#include <QProgressBar>

#include "support/Pages.h"

namespace qm::testing {

// The panel of one authenticator entry, beside or over the cards.
struct TotpDetailPage {
    const QWidget* panel;

    // Found by name: the code box and its label say the code itself.
    QPushButton* codeBox() const { return controlCalled<QPushButton>(panel, "qmTotpCodeBox"); }
    QLabel* codeLabel() const { return controlCalled<QLabel>(panel, "qmTotpCode"); }
    QProgressBar* progressBar() const {
        return controlNamed<QProgressBar>(panel, QStringLiteral("剩余时间"));
    }
    QLabel* secondsLabel() const { return controlCalled<QLabel>(panel, "qmTotpSeconds"); }
    QLabel* tileLabel() const { return controlCalled<QLabel>(panel, "qmTotpTile"); }
    QLabel* titleLabel() const { return controlCalled<QLabel>(panel, "qmTotpTitle"); }
    // A parameter by its caption ("发行者", "周期", "位数", "算法").
    QLabel* infoValue(const QString& caption) const { return valueCaptioned(panel, caption); }
    QToolButton* closeButton() const { return closeButtonOf(panel); }
    QPushButton* copyButton() const { return buttonNamed(panel, QStringLiteral("复制验证码")); }
    // Found by name: its text says whether the code is shown.
    QPushButton* qrButton() const { return controlCalled<QPushButton>(panel, "qmTotpQrToggle"); }
    QPushButton* deleteButton() const { return buttonNamed(panel, QStringLiteral("删除验证器")); }
    QLabel* qrLabel() const { return controlNamed<QLabel>(panel, QStringLiteral("二维码")); }
};

}  // namespace qm::testing
