#pragma once

#include <QComboBox>

#include "support/Pages.h"
#include "ui/sync/SyncButtons.h"

namespace qm::testing {

// The sync page, or just its upload and download rows.
struct SyncPage {
    const QWidget* root;

    SyncButtons* syncButtons() const { return controlCalled<SyncButtons>(root, "qmSyncButtons"); }
    BusyButton* uploadButton() const { return controlNamed<BusyButton>(root, QStringLiteral("上传")); }
    BusyButton* downloadButton() const { return controlNamed<BusyButton>(root, QStringLiteral("下载")); }
    // Found by name: it shows only the server's address.
    QLabel* endpointLabel() const { return controlCalled<QLabel>(root, "qmSyncEndpoint"); }
};

// The sync server settings.
struct SyncSettingsPage {
    const QWidget* dialog;

    LabeledField* addressField() const { return fieldLabelled(dialog, QStringLiteral("服务器地址")); }
    LabeledField* tokenField() const { return fieldLabelled(dialog, QStringLiteral("Bearer Token")); }
    LabeledField* usernameField() const { return fieldLabelled(dialog, QStringLiteral("用户名")); }
    LabeledField* passwordField() const { return fieldLabelled(dialog, QStringLiteral("密码")); }
    LabeledField* headerNameField() const { return fieldLabelled(dialog, QStringLiteral("请求头名称")); }
    LabeledField* headerValueField() const { return fieldLabelled(dialog, QStringLiteral("请求头值")); }
    QComboBox* authTypeBox() const { return controlNamed<QComboBox>(dialog, QStringLiteral("认证方式")); }
    QComboBox* intervalBox() const { return controlNamed<QComboBox>(dialog, QStringLiteral("自动同步间隔")); }
    QLabel* warningLabel() const { return controlCalled<QLabel>(dialog, "qmPlainHttpWarning"); }
    // Found by name: the button shows no text while the test runs.
    BusyButton* testButton() const { return controlCalled<BusyButton>(dialog, "qmSyncTest"); }
    QPushButton* saveButton() const { return buttonNamed(dialog, QStringLiteral("保存设置")); }
};

}  // namespace qm::testing
