/*
 * Creates the master password on first use and then moves on to the home page. The form starts
 * without the fingerprint option; a query run just after construction reveals it if the auth
 * service reports biometrics as available. Submitting validates both fields, sets the busy state
 * and awaits the service, which receives the password together with the fingerprint choice. The
 * page may be gone after either wait, so both coroutines continue through a guarded pointer and
 * check that it is still mounted.
 */
#include "ui/auth/SetupPasswordScreen.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/logging/LogService.h"
#include "core/security/MasterPasswordRules.h"
#include "state/registry/SecurityProviders.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/InitialFocus.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/Navigator.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/LabeledField.h"
#include "ui/widgets/ScrollingContent.h"

namespace qm {

SetupPasswordScreen::SetupPasswordScreen(Registry& registry, QWidget* parent)
    : QWidget(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmSetupPasswordScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("qmAppBar"));
    bar->setFixedHeight(56);
    auto* barLayout = new QVBoxLayout(bar);
    auto* barTitle = new QLabel(tr("设置 Quillmere"), bar);
    barTitle->setProperty("title", true);
    barTitle->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(barTitle);
    outer->addWidget(bar);

    auto* scroll = new ScrollingContent(this);
    QWidget* content = scroll->content();
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 16, 24, 24);
    auto* columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(460);
    columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* shield = new IconLabel(
        QStringLiteral("shield"), 44, [] { return AppTheme::current().colors.primary; }, columnWidget);
    shield->setTile(88, 44, [] { return AppTheme::current().colors.primaryContainer; });
    column->addWidget(shield, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto* heading = new QLabel(tr("创建您的主密码"), columnWidget);
    heading->setAlignment(Qt::AlignCenter);
    heading->setProperty("textStyle", "heading");
    column->addWidget(heading);
    column->addSpacing(10);
    auto* text =
        new QLabel(tr("此密码将加密您所有数据。请设置一个强密码并牢记 - 它无法被恢复！"), columnWidget);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setProperty("muted", true);
    text->setProperty("textStyle", "body");
    column->addWidget(text);
    column->addSpacing(28);

    _password = new LabeledField(tr("主密码"), columnWidget);
    _password->setSecret(true, false);
    // This text is fixed here while the rule is enforced by masterPasswordRules, so the two must
    // be changed together.
    _password->setHelperText(tr("至少 8 个字符"));
    column->addWidget(_password);
    column->addSpacing(16);
    _confirm = new LabeledField(tr("确认密码"), columnWidget);
    _confirm->setSecret(true, false);
    column->addWidget(_confirm);
    column->addSpacing(16);

    _biometricRow = new QFrame(columnWidget);
    _biometricRow->setProperty("outlinedCard", true);
    auto* bioLayout = new QVBoxLayout(_biometricRow);
    bioLayout->setContentsMargins(16, 12, 16, 12);
    bioLayout->setSpacing(4);
    _biometric = new QCheckBox(tr("启用指纹直接解锁"), _biometricRow);
    _biometric->setProperty("textStyle", "rowTitle");
    auto* bioSubtitle = new QLabel(tr("启用后，可以使用指纹快速解锁，无需输入主密码"), _biometricRow);
    bioSubtitle->setWordWrap(true);
    bioSubtitle->setProperty("helper", true);
    bioSubtitle->setContentsMargins(28, 0, 0, 0);
    bioLayout->addWidget(_biometric);
    bioLayout->addWidget(bioSubtitle);
    // Hidden until the availability query answers, so the option does not appear and then vanish
    // on a machine without a reader.
    _biometricRow->hide();
    column->addWidget(_biometricRow);
    column->addSpacing(24);

    _button = new BusyButton(tr("创建密码库"), columnWidget);
    _button->setObjectName(QStringLiteral("qmCreateButton"));
    _button->setProperty("variant", "filled");
    _button->setMinimumHeight(48);
    column->addWidget(_button);
    column->addStretch(1);

    centre->addStretch(1);
    // The stretches 1, 4 and 1 give the column about two thirds of the width. Content 900 wide has
    // 852 left inside its margins, of which the column's share would be 568. The maximum of 460
    // applies instead, and the two sides split the rest equally.
    centre->addWidget(columnWidget, 4);
    centre->addStretch(1);
    outer->addWidget(scroll, 1);

    // _setup() reads this copy and not the check box. While the row is hidden the user cannot
    // toggle it, so the initial value stands.
    connect(_biometric, &QCheckBox::toggled, this, [this](bool on) { _enableBiometric = on; });
    connect(_button, &QPushButton::clicked, this, [this] { _setup(); });
    // Typing removes the message at once, without waiting for the next validation.
    connect(_password->edit(), &QLineEdit::textChanged, this, [this] { _password->setError({}); });
    connect(_confirm->edit(), &QLineEdit::textChanged, this, [this] { _confirm->setError({}); });
    // Enter in the first field only moves on to the second; Enter there submits the form.
    connect(_password, &LabeledField::submitted, this, [this] { _confirm->edit()->setFocus(); });
    connect(_confirm, &LabeledField::submitted, this, [this] {
        if (!_loading) {
            _setup();
        }
    });
    focusWhenShown(this, _password->edit());
    // The zero delay starts the query from the event loop, after construction is complete, so the
    // page does not wait for the answer.
    QTimer::singleShot(0, this, [this] { _checkBiometricAvailability(); });
}

bool SetupPasswordScreen::isBiometricOptionShown() const {
    // Tests the row's own hidden flag, so the answer does not depend on whether the page is on
    // screen.
    return !_biometricRow->isHidden();
}

void SetupPasswordScreen::_setLoading(bool loading) {
    _loading = loading;
    // Only the button changes its look. Enter in the confirmation field is held back by the
    // _loading test in its handler.
    _button->setBusy(loading);
}

QCoro::Task<> SetupPasswordScreen::_checkBiometricAvailability() {
    QPointer<SetupPasswordScreen> self(this);
    _checkingBiometric = true;
    try {
        auto auth = _registry.read(authServiceProvider);
        const bool available = co_await auth->isBiometricAvailable();
        // After the wait this object may already be deleted, so members are reached through self,
        // and only once this test has passed.
        if (!isMounted(self)) {
            co_return;
        }
        self->_biometricAvailable = available;
        self->_checkingBiometric = false;
        self->_biometricRow->setVisible(available);
    } catch (...) {
        // The check box stays hidden.
    }
}

bool SetupPasswordScreen::_validate() {
    const masterPasswordRules::Problems problems =
        masterPasswordRules::check(_password->text(), _confirm->text(), masterPasswordRules::Form::setup);
    // Both fields are set every time, so an empty string clears the message of a problem that has
    // since been corrected.
    _password->setError(problems.password);
    _confirm->setError(problems.confirmation);
    return problems.ok();
}

QCoro::Task<> SetupPasswordScreen::_setup() {
    if (!_validate()) {
        co_return;
    }
    QPointer<SetupPasswordScreen> self(this);
    Registry& registry = _registry;
    // Set before the wait below, so that pressing Enter again during setup does not start a second
    // one.
    _setLoading(true);
    try {
        auto auth = registry.read(authServiceProvider);
        co_await auth->setupMasterPasswordWithBiometric(_password->text(), _enableBiometric);
    } catch (const std::exception& error) {
        // Without this the button would stay busy forever and the user never learn why.
        LogService::instance().e(QStringLiteral("创建密码库失败"), QStringLiteral("SetupPasswordScreen"),
                                 error);
        // The failure is logged whether or not the page still exists; only the notice needs a
        // mounted page. Leaving the busy state lets the user try again with the texts still in
        // place.
        if (isMounted(self)) {
            self->_setLoading(false);
            NoticeOverlay::show(self, tr("创建密码库失败: ") + errorDisplayText(error), NoticeKind::failure);
        }
        co_return;
    }
    // If the user has left this page in the meantime, the password is set but no navigation
    // follows.
    if (!isMounted(self)) {
        co_return;
    }
    self->_setLoading(false);
    if (Navigator* navigator = Navigator::of(self)) {
        // Home takes the place of this page on the stack, so going back does not lead to the setup
        // form again.
        navigator->pushReplacementNamed(QStringLiteral("/home"));
    }
}

}  // namespace qm
