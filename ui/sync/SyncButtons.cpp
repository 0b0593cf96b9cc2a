#include "ui/sync/SyncButtons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <memory>

#include "common/QmError.h"
#include "core/backup/BackupService.h"
#include "core/encryption/EncryptionService.h"
#include "core/sync/SyncService.h"
#include "state/Providers.h"
#include "state/SettingsNotifier.h"
#include "ui/app/AppTheme.h"
#include "ui/app/DialogSeam.h"
#include "ui/app/Mounted.h"
#include "ui/app/NoticeOverlay.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/backup/BackupHelper.h"
#include "ui/sync/EncryptionChoiceDialog.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/Icons.h"

namespace qm {

namespace {

QCoro::Task<bool> acceptNonEmpty(QString text) {
    co_return !text.isEmpty();
}

}  // namespace

SyncButtons::SyncButtons(Registry& registry, QWidget* parent) : QWidget(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmSyncButtons"));
    const ThemeColors& c = AppTheme::current().colors;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    struct Row {
        QString icon;
        QString text;
        QString button;
        QString buttonIcon;
    };
    const Row rows[] = {
        {QStringLiteral("cloud_upload"), QStringLiteral("上传到服务器"), QStringLiteral("上传"),
         QStringLiteral("upload")},
        {QStringLiteral("cloud_download"), QStringLiteral("从服务器下载"), QStringLiteral("下载"),
         QStringLiteral("download")},
    };
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(new IconLabel(
                            rows[i].icon, 22, [] { return AppTheme::current().colors.primary; }, this),
                        i, 0);
        auto* text = new QLabel(rows[i].text, this);
        grid->addWidget(text, i, 1);
        auto* button = new BusyButton(rows[i].button, this);
        button->setIcon(Icons::icon(rows[i].buttonIcon, c.primary, 18));
        button->setAccessibleName(rows[i].button);
        button->setAccessibleDescription(rows[i].text);
        button->setMinimumWidth(96);
        grid->addWidget(button, i, 2);
        (i == 0 ? _upload : _download) = button;
    }
    grid->setColumnStretch(1, 1);

    connect(_upload, &QPushButton::clicked, this, [this] { _uploadData(); });
    connect(_download, &QPushButton::clicked, this, [this] { _downloadData(); });
    _registry.read(settingsProvider)->listen(this, [this](const auto&) { _updateEnabled(); });
    _updateEnabled();
}

bool SyncButtons::_configured() const {
    const AppSettings* settings = _registry.read(settingsProvider)->settingsOrNull();
    return settings != nullptr && settings->syncConfig.has_value();
}

void SyncButtons::_updateEnabled() {
    const bool enabled = _configured() && !_busy;
    _upload->setEnabled(enabled);
    _download->setEnabled(enabled);
}

void SyncButtons::_setBusy(bool busy, BusyButton* which) {
    _busy = busy;
    which->setBusy(busy);
    _updateEnabled();
}

QCoro::Task<> SyncButtons::_uploadData() {
    if (_busy || !_configured()) {
        co_return;
    }
    QPointer<SyncButtons> self(this);
    Registry& registry = _registry;
    auto* choiceDialog = new EncryptionChoiceDialog(window());
    QPointer<EncryptionChoiceDialog> choiceGuard(choiceDialog);
    const int chosen = co_await DialogSeam::exec(choiceDialog);
    if (chosen != QDialog::Accepted || !choiceGuard || !isMounted(self)) {
        co_return;
    }
    const bool custom = choiceGuard->choice() == EncryptionChoiceDialog::Choice::customPassword;

    std::optional<SecureBytes> backupKey;
    std::optional<QString> salt;
    auto credentials = registry.read(credentialStoreProvider);
    if (custom) {
        const std::optional<QString> password = co_await showMasterPasswordDialog(
            self, QStringLiteral("此密码将用于加密备份数据"), acceptNonEmpty, QStringLiteral("输入加密密码"));
        if (!password || !isMounted(self)) {
            co_return;
        }
        const QByteArray saltBytes = EncryptionService::generateSalt();
        salt = QString::fromLatin1(saltBytes.toHex());
        backupKey = co_await EncryptionService::deriveKeyAsync(*password, saltBytes);
        if (!isMounted(self)) {
            co_return;
        }
    } else {
        backupKey = registry.read(authServiceProvider)->masterKeyCopy();
        if (!backupKey) {
            NoticeOverlay::show(self, QString::fromUtf8(BackupHelper::lockedMessage), NoticeKind::failure);
            co_return;
        }
        salt = co_await credentials->read(QString::fromLatin1(AuthService::masterSaltKey));
        if (!isMounted(self)) {
            co_return;
        }
    }

    const QString question = QStringLiteral("上传将覆盖服务器上的数据") +
                             (custom ? QStringLiteral("，使用自定义密码加密") : QString()) +
                             QStringLiteral("，是否继续？");
    const bool confirmed = co_await DialogSeam::confirm(self, QStringLiteral("确认上传"), question,
                                                        QStringLiteral("上传"), QStringLiteral("取消"));
    if (!confirmed || !isMounted(self)) {
        co_return;
    }

    self->_setBusy(true, self->_upload);
    std::optional<QString> failure;
    bool uploaded = false;
    try {
        const std::optional<SecureBytes> masterKey = registry.read(authServiceProvider)->masterKeyCopy();
        if (!masterKey || !salt) {
            throw QmError::state(QString::fromUtf8(BackupHelper::lockedMessage));
        }
        const SyncConfig config = *registry.read(settingsProvider)->settingsOrNull()->syncConfig;
        const auto backup = BackupHelper::makeBackupService(registry);
        const auto document =
            co_await backup->createEncryptedBackup(backupKey->clone(), salt, masterKey->clone());
        auto sync = std::make_unique<SyncService>(*credentials);
        sync->init(config);
        // A server that refuses to overwrite a newer copy is answered here.
        const bool accepted = co_await sync->uploadData(QString::fromStdString(document.dump()));
        if (isMounted(self)) {
            if (!accepted) {
                throw QmError(QStringLiteral("上传失败"));
            }
            const SyncConfig synced = config.copyWith(Timestamp::now());
            co_await registry.read(settingsProvider)->updateSyncConfig(synced);
            uploaded = true;
        }
    } catch (const std::exception& error) {
        failure = QStringLiteral("上传失败: ") + errorDisplayText(error);
    }
    if (!isMounted(self)) {
        co_return;
    }
    if (failure) {
        NoticeOverlay::show(self, *failure, NoticeKind::failure);
    } else if (uploaded) {
        NoticeOverlay::show(self, QStringLiteral("数据上传成功"), NoticeKind::success);
    }
    self->_setBusy(false, self->_upload);
}

QCoro::Task<> SyncButtons::_downloadData() {
    if (_busy || !_configured()) {
        co_return;
    }
    QPointer<SyncButtons> self(this);
    Registry& registry = _registry;
    const bool confirmed = co_await DialogSeam::confirm(
        self, QStringLiteral("确认下载"), QStringLiteral("下载将覆盖本地数据，建议先上传备份。是否继续？"),
        QStringLiteral("下载"), QStringLiteral("取消"), false, true);
    if (!confirmed || !isMounted(self)) {
        co_return;
    }

    self->_setBusy(true, self->_download);
    std::optional<QString> failure;
    std::optional<ImportResult> result;
    try {
        const SyncConfig config = *registry.read(settingsProvider)->settingsOrNull()->syncConfig;
        auto sync = std::make_unique<SyncService>(*registry.read(credentialStoreProvider));
        sync->init(config);
        std::optional<SyncData> data;
        std::optional<QString> connectionFailure;
        try {
            data = co_await sync->downloadData();
        } catch (const std::exception& error) {
            connectionFailure = QStringLiteral("服务器连接失败: ") + errorDisplayText(error);
        }
        if (connectionFailure) {
            throw QmError(*connectionFailure);
        }
        if (!data) {
            throw QmError(QStringLiteral("服务器返回空数据，可能没有上传过数据"));
        }
        QByteArray text = data->documentJson.toUtf8();
        const QString notAnObject = QStringLiteral("服务器返回的数据不是 JSON 对象");
        const auto document = co_await BackupHelper::parseJsonObject(std::move(text), notAnObject);
        if (!isMounted(self)) {
            co_return;
        }
        std::optional<SecureBytes> key = registry.read(authServiceProvider)->masterKeyCopy();
        if (!key) {
            throw QmError::state(QString::fromUtf8(BackupHelper::lockedMessage));
        }
        const auto backup = BackupHelper::makeBackupService(registry);
        std::optional<DecryptedBackup> opened =
            co_await BackupHelper::decryptWithPasswordPrompt(self, *backup, document, std::move(*key));
        if (!opened || !isMounted(self)) {
            if (self) {
                self->_setBusy(false, self->_download);
            }
            co_return;
        }
        key = registry.read(authServiceProvider)->masterKeyCopy();
        if (!key) {
            throw QmError::state(QString::fromUtf8(BackupHelper::lockedMessage));
        }
        result = co_await backup->importDecryptedBackup(std::move(*opened), std::move(*key));
        if (!isMounted(self)) {
            co_return;
        }
        if (result->success || result->importedAny()) {
            const bool stillShown = co_await BackupHelper::reloadLists(self, registry);
            if (!stillShown) {
                co_return;
            }
        }
        if (result->success) {
            const SyncConfig synced = config.copyWith(Timestamp::now());
            co_await registry.read(settingsProvider)->updateSyncConfig(synced);
        }
    } catch (const std::exception& error) {
        failure = QStringLiteral("下载失败: ") + errorDisplayText(error);
    }
    if (!isMounted(self)) {
        co_return;
    }
    if (failure) {
        NoticeOverlay::show(self, *failure, NoticeKind::failure);
    } else if (result) {
        NoticeOverlay::show(self, QStringLiteral("下载完成，") + result->displayText(),
                            BackupHelper::noticeKindFor(*result));
    }
    self->_setBusy(false, self->_download);
}

}  // namespace qm
