/*
 * Offers upload to and download from the sync server as two rows with a button each. Both handlers
 * are coroutines with the same course: ask the user, set the busy state, run a SyncFlows call,
 * show its outcome and clear the busy state. The buttons work only while a sync configuration
 * exists and no transfer is running. The widget can be destroyed during any wait, so each handler
 * holds a QPointer to it and checks isMounted() before touching it again.
 */
#include "ui/sync/SyncButtons.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <memory>

#include "state/registry/Providers.h"
#include "state/settings/SettingsNotifier.h"
#include "state/sync/SyncFlows.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/backup/BackupHelper.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/sync/EncryptionChoiceDialog.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

namespace {

// The check for a custom password: it is newly chosen, so there is nothing to compare it with and
// only empty text is refused. The text is taken by value so that it lives in the coroutine.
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
        {QStringLiteral("cloud_upload"), tr("上传到服务器"), tr("上传"), QStringLiteral("upload")},
        {QStringLiteral("cloud_download"), tr("从服务器下载"), tr("下载"), QStringLiteral("download")},
    };
    // Row 0 becomes _upload and row 1 _download, so the order of rows matters. Both pointers must
    // be set before _updateEnabled() runs.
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

    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(_upload, &QPushButton::clicked, this, [this] { _uploadData(); });
    connect(_download, &QPushButton::clicked, this, [this] { _downloadData(); });
    // Keeps the buttons in step when sync is set up or removed in the settings; the direct call
    // below sets the first state.
    _registry.read(settingsProvider)->listen(this, [this](const auto&) { _updateEnabled(); });
    _updateEnabled();
}

// Also false when there are no settings to read, which keeps both buttons disabled until a change
// is reported.
bool SyncButtons::_configured() const {
    const AppSettings* settings = _registry.read(settingsProvider)->settingsOrNull();
    return settings != nullptr && settings->syncConfig.has_value();
}

void SyncButtons::_updateEnabled() {
    const bool enabled = _configured() && !_busy;
    _upload->setEnabled(enabled);
    _download->setEnabled(enabled);
}

// Only the given button shows the busy state, but both are disabled: during an upload, download
// cannot be started either.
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
    // Taken before the first wait, so later steps can use the registry without going through this.
    Registry& registry = _registry;
    auto* choiceDialog = new EncryptionChoiceDialog(window());
    // The dialog can be gone once the wait ends, for example together with its parent window, so
    // the guard is tested before choice() is read.
    QPointer<EncryptionChoiceDialog> choiceGuard(choiceDialog);
    const int chosen = co_await DialogSeam::exec(choiceDialog);
    if (chosen != QDialog::Accepted || !choiceGuard || !isMounted(self)) {
        co_return;
    }
    const bool custom = choiceGuard->choice() == EncryptionChoiceDialog::Choice::customPassword;

    SyncUploadOptions options;
    if (custom) {
        QCoro::Task<std::optional<QString>> asking = showMasterPasswordDialog(
            self, tr("此密码将用于加密备份数据"), acceptNonEmpty, tr("输入加密密码"), true);
        options.customPassword = co_await asking;
        // No password means the prompt was cancelled; the upload ends without a notice.
        if (!options.customPassword || !isMounted(self)) {
            co_return;
        }
    } else if (!registry.read(authServiceProvider)->masterKey()) {
        // The master password was chosen but no master key is held, so the upload stops before
        // asking for confirmation. The text is looked up in the BackupHelper translation context,
        // where it is defined.
        NoticeOverlay::show(self, QCoreApplication::translate("BackupHelper", BackupHelper::lockedMessage),
                            NoticeKind::failure);
        co_return;
    }

    const QString question = custom ? tr("上传将覆盖服务器上的数据，使用自定义密码加密，是否继续？")
                                    : tr("上传将覆盖服务器上的数据，是否继续？");
    QCoro::Task<bool> confirming =
        DialogSeam::confirm(self, tr("确认上传"), question, tr("上传"), tr("取消"));
    const bool confirmed = co_await confirming;
    if (!confirmed || !isMounted(self)) {
        co_return;
    }

    // From here on, a path that still has the widget must set this back to false; one that finds
    // it gone leaves it alone.
    self->_setBusy(true, self->_upload);
    SyncFlows flows(registry);
    FlowOutcome outcome = co_await flows.upload(options);
    if (!isMounted(self)) {
        co_return;
    }
    if (outcome.conflict) {
        // Another device uploaded since this one last synced: overwrite only
        // when the person says so.
        const QString message = outcome.notice ? outcome.notice->text : QString();
        QCoro::Task<bool> overwriteAsked = DialogSeam::confirm(self, tr("服务器上的数据已更新"), message,
                                                               tr("仍然覆盖"), tr("取消"), false, true);
        const bool overwrite = co_await overwriteAsked;
        if (!isMounted(self)) {
            co_return;
        }
        if (!overwrite) {
            self->_setBusy(false, self->_upload);
            co_return;
        }
        // The same options go out again with only this changed, so a custom password is not asked
        // for twice. There is a single retry: a conflict reported by it goes to showOutcome() and
        // raises no second question.
        options.overwrite = true;
        SyncFlows again(registry);
        outcome = co_await again.upload(options);
        if (!isMounted(self)) {
            co_return;
        }
    }
    BackupHelper::showOutcome(self, outcome);
    self->_setBusy(false, self->_upload);
}

QCoro::Task<> SyncButtons::_downloadData() {
    if (_busy || !_configured()) {
        co_return;
    }
    QPointer<SyncButtons> self(this);
    Registry& registry = _registry;
    QCoro::Task<bool> confirming =
        DialogSeam::confirm(self, tr("确认下载"), tr("下载将覆盖本地数据，建议先上传备份。是否继续？"),
                            tr("下载"), tr("取消"), false, true);
    const bool confirmed = co_await confirming;
    if (!confirmed || !isMounted(self)) {
        co_return;
    }
    self->_setBusy(true, self->_download);
    SyncFlows flows(registry);
    // No password is asked for up front; the flow is handed a prompt it can use itself.
    const FlowOutcome outcome = co_await flows.download(BackupHelper::passwordPrompt(self));
    if (!isMounted(self)) {
        co_return;
    }
    BackupHelper::showOutcome(self, outcome);
    self->_setBusy(false, self->_download);
}

}  // namespace qm
