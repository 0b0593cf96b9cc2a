/*
 * Builds the settings page once, as cards of titled rows, and afterwards only refreshes subtitles
 * and switches in place. Three pages sit in one stack whose order is fixed: 0 is the progress
 * ring, 1 the error text, 2 the cards, and _show picks among them by index. Taps and switches
 * start dialogs or writes on the settings notifier and the auth service; apart from the language
 * row, the rows are redrawn from the state that the listener delivers. The checks and writes are
 * coroutines that can outlive the page, so they hold a QPointer to it and test it after a wait
 * before they touch a widget.
 */
#include "ui/settings/SettingsScreen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "common/QmError.h"
#include "state/auth/BiometricUnlockSettings.h"
#include "state/foundation/ChangeFailure.h"
#include "state/registry/SecurityProviders.h"
#include "state/settings/LanguageSetting.h"
#include "state/settings/SettingsNotifier.h"
#include "ui/auth/ChangePasswordDialog.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/Navigator.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/foundation/PlainText.h"
#include "ui/logs/LogsScreen.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/settings/VersionInfoCard.h"
#include "ui/update/UpdateScreen.h"
#include "ui/widgets/ProgressRing.h"
#include "ui/widgets/ScrollingContent.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/ToggleSwitch.h"

namespace qm {

namespace {

// These titles double as lookup keys: _build sets tr() of a constant as a row's title, and row()
// later finds the row by that same translated text. QT_TRANSLATE_NOOP only marks the text for the
// translators; the translation itself happens in tr(). Two titles that read the same in one
// language would make row() return the first of them for both.
const char* const changePasswordTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "修改主密码");
const char* const autoLockTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "自动锁定");
const char* const verificationTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "密码验证超时");
const char* const biometricTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "生物识别解锁");
const char* const fullUnlockTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "指纹完全解锁");
const char* const themeTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "主题颜色");
const char* const languageTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "语言");
const char* const autoUpdateTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "自动更新");
const char* const checkUpdateTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "检查更新");
const char* const logsTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "系统日志");
const char* const dataDirectoryTitle = QT_TRANSLATE_NOOP("qm::SettingsScreen", "数据存储目录");

// A free function has no tr() of its own, so the context is spelled out to share the translations
// of the class.
QString enabledText(bool on) {
    return on ? QCoreApplication::translate("qm::SettingsScreen", "已启用")
              : QCoreApplication::translate("qm::SettingsScreen", "已禁用");
}

}  // namespace

// Settled when the program is compiled, not by screen size: a narrow desktop window still gets the
// desktop layout.
bool SettingsScreen::phoneLayoutByDefault() {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

SettingsScreen::SettingsScreen(Registry& registry, QWidget* parent)
    : SettingsScreen(registry, phoneLayoutByDefault(), parent) {}

SettingsScreen::SettingsScreen(Registry& registry, bool phoneLayout, QWidget* parent)
    : QWidget(parent), _registry(registry), _phone(phoneLayout) {
    setObjectName(QStringLiteral("qmSettingsScreen"));
    setProperty("qmPage", true);
    _stack = new QStackedLayout(this);

    auto* loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressRing(36, loading), 0, Qt::AlignCenter);
    _stack->addWidget(loading);

    _error = new PlainLabel(this);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _stack->addWidget(_error);

    // _build adds page 2 and creates the rows that _show looks up without a null test, so it has
    // to run before the first _show.
    _build();

    // The state at hand is shown explicitly, so the page does not need a later change to leave the
    // progress ring when the settings are already loaded.
    auto settings = registry.read(settingsProvider);
    settings->listen(this, [this](const LoadState<AppSettings>& state) { _show(state); });
    _show(settings->state());
}

// Null while there are no loaded settings, so callers test it. They take what they need from the
// pointer at once and do not hold it across a co_await.
const AppSettings* SettingsScreen::_settings() const {
    return _registry.read(settingsProvider)->settingsOrNull();
}

// Runs once, from the constructor. Switches start as off and some subtitles are missing; these are
// placeholders that _show fills in before it brings the cards page up.
void SettingsScreen::_build() {
    auto* scroll = new ScrollingContent(this);
    auto* content = new QWidget(scroll->content());
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(16);

    auto* heading = new QLabel(tr("设置"), content);
    heading->setObjectName(QStringLiteral("qmSettingsHeading"));
    heading->setProperty("pageTitle", true);
    // The heading keeps its dark blue whatever the theme, like the other section titles.
    heading->setProperty("accentTitle", true);
    if (_phone) {
        heading->setAlignment(Qt::AlignCenter);
    }
    layout->addWidget(heading);

    auto settings = _registry.read(settingsProvider);
    _security = new SettingsCard(tr("安全设置"), QStringLiteral("shield"), {}, content);
    _security->addRow({.icon = QStringLiteral("password"),
                       .title = tr(changePasswordTitle),
                       .subtitle = tr("更改您的访问密码"),
                       .onTap = [this] { _showChangePasswordDialog(); }});
    _security->addRow({.icon = QStringLiteral("timer"), .title = tr(autoLockTitle), .onTap = [this] {
                           _showTimeoutDialog();
                       }});
    _security->addRow({.icon = QStringLiteral("shield"), .title = tr(verificationTitle), .onTap = [this] {
                           _showPasswordVerificationTimeoutDialog();
                       }});
    // Off also removes the stored master password and full unlock with it.
    _security->addRow({.icon = QStringLiteral("fingerprint"),
                       .title = tr(biometricTitle),
                       .switchValue = false,
                       .onSwitch = [this, settings](bool on) {
                           // The auth service is read when the switch is used, not while the row
                           // is built, because the page can be created before that service exists.
                           _applySwitch(biometricUnlockSettings::setEnabled(
                               settings, _registry.read(authServiceProvider), on));
                       }});
    _security->addRow({.icon = QStringLiteral("fingerprint"),
                       .title = tr(fullUnlockTitle),
                       .switchValue = false,
                       .onSwitch = [this](bool on) { _handleBiometricFullUnlockChange(on); }});
    layout->addWidget(_security);
    // row() searches only the cards in this list; rows of a card left out of it could not be found
    // by title.
    _cards << _security;

    auto* appearance = new SettingsCard(tr("外观"), QStringLiteral("palette"), {}, content);
    appearance->addRow({.icon = QStringLiteral("palette"),
                        .title = tr(themeTitle),
                        .subtitle = tr("自定义应用主题颜色"),
                        .onTap = [this] { _showThemeColorDialog(); }});
    appearance->addRow({.icon = QStringLiteral("language"), .title = tr(languageTitle), .onTap = [this] {
                            _showLanguageDialog();
                        }});
    layout->addWidget(appearance);
    _cards << appearance;

    if (_phone) {
        // Storage directory and backup flows live with the sync and backup screens.
        auto* storage = new SettingsCard(tr("数据存储"), QStringLiteral("history"), {}, content);
        storage->addRow({.icon = QStringLiteral("history"), .title = tr(dataDirectoryTitle)});
        storage->addRow(
            {.icon = QStringLiteral("export"), .title = tr("导出备份"), .subtitle = tr("下载加密备份文件")});
        storage->addRow({.icon = QStringLiteral("download"),
                         .title = tr("导入备份"),
                         .subtitle = tr("从加密备份文件恢复")});
        layout->addWidget(storage);
        _cards << storage;
    }

    auto* system = new SettingsCard(tr("系统"), QStringLiteral("system_update"), {}, content);
    // This switch exists in the desktop layout only, the data directory row only in the phone
    // layout, so _show tests both lookups for null.
    if (!_phone) {
        system->addRow(
            {.icon = QStringLiteral("sync"),
             .title = tr(autoUpdateTitle),
             .switchValue = false,
             .onSwitch = [this, settings](bool on) { _applySwitch(settings->updateAutoUpdateEnabled(on)); }});
    }
    system->addRow({.icon = QStringLiteral("system_update"),
                    .title = tr(checkUpdateTitle),
                    .subtitle = tr("查看应用是否有新版本"),
                    .onTap = [this] { _openUpdateScreen(); }});
    system->addRow({.icon = QStringLiteral("bug"),
                    .title = tr(logsTitle),
                    .subtitle = tr("查看应用程序运行日志"),
                    .onTap = [this] { _openLogsScreen(); }});
    layout->addWidget(system);
    _cards << system;

    // On the desktop the card has a button that leads to the same page as the row above; on the
    // phone it is text only and the callback is not used.
    _version = new VersionInfoCard(
        !_phone, [this] { _openUpdateScreen(); }, content);
    layout->addWidget(_version);
    layout->addStretch(1);

    // _show does not fill the language row. Its value is read through languageSetting, here once
    // and again after a new choice is stored.
    _showLanguage();
    // With 1200 pixels available the cards take 880 and the layout centres them, 160 free on
    // either side; in a narrower space they fill the width.
    content->setMaximumWidth(880);
    auto* centreLayout = new QHBoxLayout(scroll->content());
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->addWidget(content, 1);
    _stack->addWidget(scroll);
}

void SettingsScreen::_show(const LoadState<AppSettings>& state) {
    if (state.isLoading()) {
        _stack->setCurrentIndex(0);
        return;
    }
    if (state.hasError()) {
        _error->setText(tr("错误: ") + state.failure().message);
        _stack->setCurrentIndex(1);
        return;
    }
    // The data is read only once loading and error are ruled out. The rows are filled first and
    // the page is switched last, so the cards do not come up with outdated values.
    const AppSettings& s = state.data();
    row(tr(autoLockTitle))->setSubtitle(tr("%1 - 不操作时自动锁定").arg(formatTimeout(s.autoLockTimeout)));
    row(tr(verificationTitle))
        ->setSubtitle(tr("%1 - 敏感操作需验证").arg(formatTimeout(s.passwordVerificationTimeout)));
    _showBiometricRows(s);
    if (SettingsRow* autoUpdate = row(tr(autoUpdateTitle))) {
        autoUpdate->setSwitchValue(s.autoUpdateEnabled);
        autoUpdate->setSubtitle(s.autoUpdateEnabled ? tr("每24小时自动检查") : tr("已禁用"));
    }
    if (SettingsRow* directory = row(tr(dataDirectoryTitle))) {
        directory->setSubtitle(dataDirectoryInUse(_registry));
    }
    _stack->setCurrentIndex(2);
}

// Called when the settings change and when the reader check answers, so it combines both sources
// whichever of them arrives last.
void SettingsScreen::_showBiometricRows(const AppSettings& s) {
    // Without a reader the switches can only be turned off: a stored copy of
    // the master password must stay removable.
    const bool checked = _biometricAvailability.has_value();
    // No answer yet means usable is false but the reason is empty, so the subtitle shows the
    // stored on or off state. A refusal puts its reason there instead. With a refusal and
    // biometricEnabled true the switch stays usable for turning it off; once false is stored, it
    // is disabled.
    const bool usable = checked && _biometricAvailability->available;
    const QString reason = checked && !usable ? _biometricAvailability->reason : QString();
    SettingsRow* biometric = row(tr(biometricTitle));
    biometric->setSwitchValue(s.biometricEnabled);
    biometric->setSubtitle(reason.isEmpty() ? enabledText(s.biometricEnabled) : reason);
    biometric->toggle()->setEnabled(usable || s.biometricEnabled);
    biometric->toggle()->setAccessibleDescription(reason);
    SettingsRow* fullUnlock = row(tr(fullUnlockTitle));
    fullUnlock->setSwitchValue(s.biometricFullUnlock);
    fullUnlock->setSubtitle(!reason.isEmpty()       ? reason
                            : s.biometricFullUnlock ? tr("已启用 - 指纹可直接解锁")
                                                    : tr("已禁用 - 指纹后需输入密码"));
    fullUnlock->toggle()->setEnabled(usable || s.biometricFullUnlock);
    fullUnlock->toggle()->setAccessibleDescription(reason);
    // Full unlock builds on biometric unlock, so its row is hidden while that is off. row() still
    // finds a hidden row, which the next call of this method relies on.
    _security->setRowVisible(fullUnlock, s.biometricEnabled);
}

void SettingsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _checkBiometricAvailability();
}

QCoro::Task<> SettingsScreen::_checkBiometricAvailability() {
    // The page can be hidden and shown again while the reader is still being asked; the check
    // already under way then serves both showings.
    if (_checkingBiometrics) {
        co_return;
    }
    QPointer<SettingsScreen> self(this);
    // Cleared on the return without a service and again once the answer is in. If it stayed set,
    // later showings would not ask the reader any more.
    _checkingBiometrics = true;
    std::shared_ptr<AuthService> auth;
    try {
        auth = _registry.read(authServiceProvider);
    } catch (...) {
        // No master password service yet: the switches wait for the next showing.
    }
    if (!auth) {
        _checkingBiometrics = false;
        co_return;
    }
    // The task gets a name before it is awaited for the reason given in
    // _handleBiometricFullUnlockChange.
    QCoro::Task<biometricUnlockSettings::Availability> asking = biometricUnlockSettings::availability(auth);
    const biometricUnlockSettings::Availability answer = co_await asking;
    if (self.isNull()) {
        co_return;
    }
    // The flag is reset before the mounted test: a page that still exists but is no longer mounted
    // drops this answer, yet can ask again at its next showing.
    self->_checkingBiometrics = false;
    if (!isMounted(self)) {
        co_return;
    }
    self->_biometricAvailability = answer;
    // Without loaded settings the answer is only kept; the next _show that has data uses it.
    if (const AppSettings* settings = self->_settings()) {
        self->_showBiometricRows(*settings);
    }
}

// The match is exact and against the text on screen, so callers pass the title in the current
// language.
SettingsRow* SettingsScreen::row(const QString& title) const {
    for (SettingsCard* card : _cards) {
        for (SettingsRow* candidate : card->rows()) {
            if (candidate->title() == title) {
                return candidate;
            }
        }
    }
    return nullptr;
}

// Three things must hold: the row exists in this layout, the cards page is up, and the row itself
// is not hidden. isHidden is used because isVisible would also be false whenever the window is not
// shown.
bool SettingsScreen::isRowShown(const QString& title) const {
    const SettingsRow* found = row(title);
    return found != nullptr && _stack->currentIndex() == 2 && !found->isHidden();
}

// The label keeps its last message after a later load succeeds, so the current page decides and
// not the text.
QString SettingsScreen::errorText() const {
    return _stack->currentIndex() == 1 ? _error->text() : QString();
}

bool SettingsScreen::isLoadingShown() const {
    return _stack->currentIndex() == 0;
}

void SettingsScreen::_showChangePasswordDialog() {
    DialogSeam::present(new ChangePasswordDialog(_registry, window()));
}

// Does nothing until the settings are loaded, as the dialog opens on the current value. The
// callback holds the notifier and not this page, so the write does not depend on the page still
// being there. The next two dialogs work the same way.
void SettingsScreen::_showTimeoutDialog() {
    const AppSettings* s = _settings();
    if (s == nullptr) {
        return;
    }
    auto settings = _registry.read(settingsProvider);
    DialogSeam::present(newAutoLockTimeoutDialog(
        s->autoLockTimeout,
        [settings](std::chrono::seconds value) { return settings->updateAutoLockTimeout(value); }, window()));
}

void SettingsScreen::_showPasswordVerificationTimeoutDialog() {
    const AppSettings* s = _settings();
    if (s == nullptr) {
        return;
    }
    auto settings = _registry.read(settingsProvider);
    DialogSeam::present(newVerificationTimeoutDialog(
        s->passwordVerificationTimeout,
        [settings](std::chrono::seconds value) { return settings->updatePasswordVerificationTimeout(value); },
        window()));
}

void SettingsScreen::_showThemeColorDialog() {
    const AppSettings* s = _settings();
    if (s == nullptr) {
        return;
    }
    auto settings = _registry.read(settingsProvider);
    DialogSeam::present(new ThemeColorDialog(
        s->themeColor, [settings](quint32 argb) { return settings->updateThemeColor(argb); }, window()));
}

void SettingsScreen::_showLanguage() {
    // The texts on screen stay in the language of this start until the next one.
    row(tr(languageTitle))
        ->setSubtitle(tr("%1 - 重新启动后生效")
                          .arg(LanguageChoiceDialog::choiceName(languageSetting::stored(_registry))));
}

// The stored choice is read anew at each opening, so this dialog needs no loaded settings state.
void SettingsScreen::_showLanguageDialog() {
    DialogSeam::present(new LanguageChoiceDialog(
        languageSetting::stored(_registry),
        [this](QString value) { return _storeLanguage(std::move(value)); }, window()));
}

QCoro::Task<> SettingsScreen::_storeLanguage(QString value) {
    QPointer<SettingsScreen> self(this);
    QCoro::Task<> storing = languageSetting::store(_registry, std::move(value));
    // The page may be gone after this wait, so members are used before it and only the guarded
    // pointer after it.
    co_await storing;
    if (self) {
        self->_showLanguage();
    }
}

// Turning off asks nothing and undoes both parts. Turning on goes through a fixed chain: the
// reader is available, the user confirms, the master password is entered, and only then are the
// password and the setting written. Backing out earlier leaves the setting as it was.
QCoro::Task<> SettingsScreen::_handleBiometricFullUnlockChange(bool enabled) {
    QPointer<SettingsScreen> self(this);
    // Both are fetched up front, because _registry belongs to the page and must not be read after
    // a wait that the page may not survive.
    auto settings = _registry.read(settingsProvider);
    auto auth = _registry.read(authServiceProvider);
    if (!enabled) {
        std::optional<QString> failure;
        try {
            // The auth service goes first: if it throws, the setting is not written and keeps its
            // stored value.
            QCoro::Task<> forgetting = auth->updateBiometricEnabled();
            co_await forgetting;
            QCoro::Task<> storing = settings->updateBiometricFullUnlock(false);
            co_await storing;
        } catch (const std::exception& error) {
            // Kept as text until after the try block, so that one mounted test covers success and
            // failure alike.
            failure = errorDisplayText(error);
        }
        if (!isMounted(self)) {
            co_return;
        }
        if (failure) {
            self->_changeFailed(*failure);
        } else {
            NoticeOverlay::show(self, tr("已禁用指纹完全解锁"));
        }
        co_return;
    }
    // Asked again instead of using _biometricAvailability, since the reader may have changed since
    // the page was shown.
    QCoro::Task<bool> checking = biometricUnlockSettings::fullUnlockAvailable(auth);
    const bool available = co_await checking;
    if (!isMounted(self)) {
        co_return;
    }
    if (!available) {
        NoticeOverlay::show(self, tr("此设备无法使用生物识别，不能启用指纹完全解锁"), NoticeKind::hint);
        co_return;
    }
    // Each dialog's task is made in a statement of its own and then awaited:
    // GCC 12 destroys the argument temporaries of a co_await expression twice
    // (the heap broke after this flow).
    QCoro::Task<bool> confirming = DialogSeam::confirm(
        window(), tr("启用指纹完全解锁"),
        tr("启用后，您可以使用指纹直接解锁应用，无需输入主密码。\n\n为了安全，需要验证您的主密码。"),
        tr("继续"), tr("取消"));
    const bool proceed = co_await confirming;
    // The page can go away while a dialog is open, so it is tested after each one. Cancelling and
    // a vanished page both end the flow without a notice.
    if (!proceed || !isMounted(self)) {
        co_return;
    }
    // The password check is handed in as a callback with its own hold on the auth service. An
    // empty result ends the flow like a cancel.
    QCoro::Task<std::optional<QString>> asking = showMasterPasswordDialog(
        self, tr("请输入主密码以继续"),
        [auth](QString typed) { return auth->verifyMasterPassword(std::move(typed)); }, tr("验证主密码"));
    const std::optional<QString> password = co_await asking;
    if (!password || !isMounted(self)) {
        co_return;
    }
    bool failed = false;
    QString failure;
    try {
        // Password first, setting second: if storing the password throws, the setting is not
        // touched. The other order could leave full unlock switched on with no stored password
        // behind it.
        co_await auth->storeEncryptedMasterPassword(*password);
        co_await settings->updateBiometricFullUnlock(true);
    } catch (const std::exception& error) {
        failed = true;
        failure = errorDisplayText(error);
    }
    if (!isMounted(self)) {
        co_return;
    }
    if (!failed) {
        NoticeOverlay::show(self, tr("已启用指纹完全解锁"), NoticeKind::success);
    } else {
        NoticeOverlay::show(self, tr("启用失败: ") + failure, NoticeKind::failure);
    }
}

// A QCoro task starts running when it is created, so the write is already under way when it is
// passed in, and it goes on although the switch handlers drop the task returned here. Success
// needs no notice.
QCoro::Task<> SettingsScreen::_applySwitch(QCoro::Task<> change) {
    QPointer<SettingsScreen> self(this);
    QCoro::Task<std::optional<QString>> storing = changeFailure(std::move(change));
    const std::optional<QString> failure = co_await storing;
    if (failure && isMounted(self)) {
        self->_changeFailed(*failure);
    }
}

void SettingsScreen::_changeFailed(const QString& failure) {
    NoticeOverlay::show(this, tr("错误: ") + failure, NoticeKind::failure);
}

// Without a Navigator around the page there is nowhere to push to, and the tap has no effect. The
// page is created only after that test.
void SettingsScreen::_openUpdateScreen() {
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->push(new UpdateScreen(_registry), tr("检查更新"));
    }
}

void SettingsScreen::_openLogsScreen() {
    if (Navigator* navigator = Navigator::of(this)) {
        // Held in a local because the screen's actions are taken from it and pushed along with it.
        auto* logs = new LogsScreen(_registry);
        navigator->push(logs, tr("系统日志"), logs->takeActions());
    }
}

}  // namespace qm
