/*
 * Lets the user edit, test and save the sync server configuration. The constructor builds the
 * form, connects it and then fills it from the stored settings; from there on, edits to the text
 * fields or the authentication type recompute the warning under the address. Saving and testing
 * both turn the form into a SyncConfig with _build and pass it through _validate before anything
 * is awaited. Both are coroutines that can outlive the dialog, so they hold it through a QPointer
 * and look at that before touching the form again.
 */
#include "ui/sync/SyncSettingsDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/QmError.h"
#include "core/sync/SyncConfigCheck.h"
#include "state/settings/SettingsNotifier.h"
#include "state/sync/SyncFlows.h"
#include "ui/backup/BackupHelper.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/foundation/PlainText.h"
#include "ui/sync/ApiHelpDialog.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/DialogHeader.h"
#include "ui/widgets/FieldIcon.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/LabeledField.h"

namespace qm {

namespace {

// The icon is drawn with the theme colour current at the time of the call.
void addLeadingIcon(LabeledField* field, const QString& icon) {
    addDecorativeIcon(field->edit(), Icons::icon(icon, AppTheme::current().colors.onSurfaceVariant, 20));
}

// A drop-down with its label above (the label is its buddy and name).
QComboBox* labeledCombo(QVBoxLayout* layout, QWidget* parent, const QString& label, const QString& icon) {
    auto* caption = new QLabel(label, parent);
    caption->setProperty("fieldLabel", true);
    auto* combo = new QComboBox(parent);
    combo->setAccessibleName(label);
    caption->setBuddy(combo);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconLabel(
        icon, 20, [] { return AppTheme::current().colors.onSurfaceVariant; }, parent));
    row->addWidget(combo, 1);
    layout->addWidget(caption);
    layout->addLayout(row);
    return combo;
}

}  // namespace

SyncSettingsDialog::SyncSettingsDialog(Registry& registry, QWidget* parent)
    : ScrollingDialog(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmSyncSettingsDialog"));
    setWindowTitle(tr("同步设置"));
    setMaximumWidth(600);
    setMinimumWidth(540);
    const ThemeColors& c = AppTheme::current().colors;

    // The qualified name is needed: the local variable hides the member function of the same name,
    // even within its own initializer.
    QWidget* content = ScrollingDialog::content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 8);
    layout->setSpacing(10);

    auto* header = new DialogHeader(QStringLiteral("cloud_sync"), tr("同步设置"), this);
    _help = new QToolButton(header);
    _help->setIcon(Icons::icon(QStringLiteral("help"), c.onSurfaceVariant, 20));
    _help->setToolTip(tr("API 文档"));
    _help->setAccessibleName(tr("API 文档"));
    header->addButton(_help);
    _close = header->closeButton();
    layout->addWidget(header);

    auto* intro = new QLabel(tr("配置您自己的同步服务器。所有数据在上传前都会被加密。"), content);
    intro->setWordWrap(true);
    intro->setProperty("muted", true);
    layout->addWidget(intro);
    layout->addSpacing(4);

    _address = new LabeledField(tr("服务器地址"), content);
    _address->setPlaceholder(QStringLiteral("https://sync.example.com/api/v1/sync"));
    addLeadingIcon(_address, QStringLiteral("link"));
    layout->addWidget(_address);
    _warning = new PlainLabel(content);
    _warning->setObjectName(QStringLiteral("qmPlainHttpWarning"));
    _warning->setWordWrap(true);
    _warning->setProperty("tone", "warning");
    _warning->setProperty("textStyle", "small");
    // Hidden until _updateWarning finds something to say; the constructor calls that at its end.
    _warning->hide();
    layout->addWidget(_warning);

    _authType = labeledCombo(layout, content, tr("认证方式"), QStringLiteral("shield"));
    // Each item carries its enum value as data, and reading or selecting goes by that value. The
    // order and the wording of the items can therefore change without touching authType,
    // setAuthType or _build. The interval list below works the same way.
    for (SyncAuthType type : allSyncAuthTypes()) {
        _authType->addItem(syncAuthTypeLabel(type), static_cast<int>(type));
    }

    _token = new LabeledField(QStringLiteral("Bearer Token"), content);
    _token->setSecret(true, true);
    addLeadingIcon(_token, QStringLiteral("key"));
    layout->addWidget(_token);
    _username = new LabeledField(tr("用户名"), content);
    addLeadingIcon(_username, QStringLiteral("person"));
    layout->addWidget(_username);
    _password = new LabeledField(tr("密码"), content);
    _password->setSecret(true, true);
    addLeadingIcon(_password, QStringLiteral("lock"));
    layout->addWidget(_password);
    _headerName = new LabeledField(tr("请求头名称"), content);
    _headerName->setPlaceholder(QStringLiteral("X-Api-Key"));
    addLeadingIcon(_headerName, QStringLiteral("key"));
    layout->addWidget(_headerName);
    _headerValue = new LabeledField(tr("请求头值"), content);
    _headerValue->setSecret(true, true);
    addLeadingIcon(_headerValue, QStringLiteral("lock"));
    layout->addWidget(_headerValue);

    _interval = labeledCombo(layout, content, tr("自动同步间隔"), QStringLiteral("schedule"));
    for (SyncInterval interval : allSyncIntervals()) {
        _interval->addItem(syncIntervalLabel(interval), static_cast<int>(interval));
    }

    // The buttons stay in sight below the scrolling fields, whatever the height.
    auto* buttonBar = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttonBar);
    buttons->setContentsMargins(24, 8, 24, 20);
    buttons->setSpacing(12);
    _test = new BusyButton(tr("测试连接"), buttonBar);
    _test->setObjectName(QStringLiteral("qmSyncTest"));
    _test->setIcon(Icons::icon(QStringLiteral("wifi_find"), c.primary, 20));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a field could
    // press this one. Enter in a text field is meant to save, through the submitted signal
    // connected below.
    _test->setAutoDefault(false);
    _saveButton = new QPushButton(tr("保存设置"), buttonBar);
    _saveButton->setProperty("variant", "filled");
    _saveButton->setAutoDefault(false);
    buttons->addWidget(_test, 1);
    buttons->addWidget(_saveButton, 1);
    addFooter(buttonBar);

    connect(_help, &QToolButton::clicked, this, [this] { showApiHelpDialog(this); });
    // Both are affected by the type: which fields are in view, and which credentials _build(false)
    // puts into the configuration that is checked for a warning.
    connect(_authType, &QComboBox::currentIndexChanged, this, [this] {
        _updateAuthFields();
        _updateWarning();
    });
    for (LabeledField* field : {_address, _token, _username, _password, _headerName, _headerValue}) {
        connect(field->edit(), &QLineEdit::textChanged, this, [this] { _updateWarning(); });
        connect(field, &LabeledField::submitted, this, [this] { _save(); });
    }
    // The returned task is dropped here and for saving: a QCoro task starts at once and runs on
    // without its handle.
    connect(_test, &QPushButton::clicked, this, [this] { _testConnection(); });
    connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });

    // Runs after the connections and after every field exists, because filling a field already
    // triggers _updateWarning, which reads the whole form through _build. The two calls that
    // follow are still needed: with nothing stored, or with the stored type already selected, no
    // change signal arrives to set up the visible fields.
    _loadExistingConfig();
    _updateAuthFields();
    _updateWarning();
    _address->edit()->setFocus();
}

SyncAuthType SyncSettingsDialog::authType() const {
    return static_cast<SyncAuthType>(_authType->currentData().toInt());
}

// The type has to be one that allSyncAuthTypes() lists. For another value findData returns -1,
// which clears the selection.
void SyncSettingsDialog::setAuthType(SyncAuthType type) {
    _authType->setCurrentIndex(_authType->findData(static_cast<int>(type)));
}

// Leaves the form empty when the settings have not loaded or hold no sync configuration. The token
// and the user name with password are filled in only for their own type, the custom headers
// whatever the type.
void SyncSettingsDialog::_loadExistingConfig() {
    const AppSettings* settings = _registry.read(settingsProvider)->settingsOrNull();
    if (settings == nullptr || !settings->syncConfig) {
        return;
    }
    const SyncConfig& config = *settings->syncConfig;
    _address->edit()->setText(config.endpointUrl);
    setAuthType(config.authType);
    _interval->setCurrentIndex(_interval->findData(static_cast<int>(config.interval)));
    // Stored secrets go into hidden fields; only the eye button shows them.
    if (config.authType == SyncAuthType::bearer && config.token) {
        _token->edit()->setText(*config.token);
    }
    if (config.authType == SyncAuthType::basic) {
        _username->edit()->setText(config.username.value_or(QString()));
        _password->edit()->setText(config.password.value_or(QString()));
    }
    if (config.customHeaders && !config.customHeaders->isEmpty()) {
        // The whole list is kept, though the form shows only its first entry, so that _build can
        // put the remaining ones back.
        _storedHeaders = *config.customHeaders;
        _headerName->edit()->setText(_storedHeaders.first().first);
        _headerValue->edit()->setText(_storedHeaders.first().second);
    }
}

// Hiding a field does not clear it: what was typed for one type is there again when the user
// switches back, and the connection test still sends it along.
void SyncSettingsDialog::_updateAuthFields() {
    const SyncAuthType type = authType();
    _token->setVisible(type == SyncAuthType::bearer);
    _username->setVisible(type == SyncAuthType::basic);
    _password->setVisible(type == SyncAuthType::basic);
    _headerName->setVisible(type == SyncAuthType::custom);
    _headerValue->setVisible(type == SyncAuthType::custom);
}

// Builds with the chosen type's credentials only, so text left in a hidden field cannot cause a
// warning. An error from the same check is not shown here; _validate reports it on save or test.
void SyncSettingsDialog::_updateWarning() {
    const std::optional<QString> warning = checkSyncConfig(_build(false)).warning;
    _warning->setText(warning.value_or(QString()));
    _warning->setVisible(warning.has_value());
}

SyncConfig SyncSettingsDialog::_build(bool keepAll) const {
    const SyncAuthType type = authType();
    SyncConfig config;
    config.enabled = true;
    config.endpointUrl = _address->text();
    config.authType = type;
    // With keepAll the token is set even if its field is empty, so it holds an empty string and
    // not nullopt. The same goes for the user name and password below.
    if (keepAll || type == SyncAuthType::bearer) {
        config.token = _token->text();
    }
    if (keepAll || type == SyncAuthType::basic) {
        config.username = _username->text();
        config.password = _password->text();
    }
    if (keepAll || type == SyncAuthType::custom) {
        // The two fields replace the first stored header. With A:1 and B:2 stored and the form
        // changed to C and 3, the result is C:3, B:2. With the name cleared it is B:2 alone. If
        // nothing remains, customHeaders stays unset.
        SyncHeaders headers = _storedHeaders;
        if (!headers.isEmpty()) {
            headers.removeFirst();
        }
        const QString name = _headerName->text().trimmed();
        if (!name.isEmpty()) {
            headers.prepend({name, _headerValue->text()});
        }
        if (!headers.isEmpty()) {
            config.customHeaders = headers;
        }
    }
    config.interval = static_cast<SyncInterval>(_interval->currentData().toInt());
    return config;
}

// The empty address is caught first with its own message, before the general check. A warning does
// not refuse the configuration, and success clears the error left by an earlier attempt.
bool SyncSettingsDialog::_validate(const SyncConfig& config) {
    if (_address->text().isEmpty()) {
        _address->setError(tr("请输入服务器地址"));
        _address->edit()->setFocus();
        return false;
    }
    if (const std::optional<QString> error = checkSyncConfig(config).error) {
        _address->setError(*error);
        _address->edit()->setFocus();
        return false;
    }
    _address->setError({});
    return true;
}

// The configuration is built once, before the wait, so edits made while the write runs do not
// change what is stored.
QCoro::Task<> SyncSettingsDialog::_save() {
    const SyncConfig config = _build(false);
    if (!_validate(config)) {
        co_return;
    }
    QPointer<SyncSettingsDialog> self(this);
    auto settings = _registry.read(settingsProvider);
    // Looked up before the wait, since parentWidget() needs a living dialog. The window may be
    // closed meanwhile too, hence a QPointer of its own.
    QWidget* window = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    QPointer<QWidget> context(window);
    std::optional<QString> failure;
    try {
        // Waited for, so a write the credential store refused is never reported as saved.
        co_await settings->updateSyncConfig(config);
    } catch (const std::exception& error) {
        failure = tr("保存失败: ") + errorDisplayText(error);
    }
    // A failure keeps the dialog open with the input in place, so the user can try again.
    if (failure) {
        if (self && self->isVisible()) {
            NoticeOverlay::show(self, *failure, NoticeKind::failure);
        }
        co_return;
    }
    if (self) {
        self->accept();
    }
    // Shown on the parent's window because the dialog has just closed; a dialog without a parent
    // gives no notice.
    if (context) {
        NoticeOverlay::show(context, tr("同步设置已保存"), NoticeKind::success);
    }
}

QCoro::Task<> SyncSettingsDialog::_testConnection() {
    if (_testing) {
        co_return;
    }
    // Built with every credential field, unlike the one that is saved. Validation comes before
    // _testing is set, so a refused form returns with nothing to undo.
    const SyncConfig config = _build(true);
    if (!_validate(config)) {
        co_return;
    }
    QPointer<SyncSettingsDialog> self(this);
    _testing = true;
    _test->setBusy(true);
    // A local of the coroutine, so it stays alive while the test it started is awaited.
    SyncFlows flows(_registry);
    const FlowOutcome outcome = co_await flows.testConnection(config);
    if (!self || !self->isVisible()) {
        co_return;
    }
    BackupHelper::showOutcome(self, outcome);
    self->_testing = false;
    self->_test->setBusy(false);
}

}  // namespace qm
