/*
 * Asks which password an upload is to be encrypted with, using two row-sized buttons in place of a
 * list and an OK button. A click on a row stores its choice and accepts the dialog at once.
 * Callers must check for acceptance before using choice(), because it starts as masterPassword and
 * reads the same after a cancel.
 */
#include "ui/sync/EncryptionChoiceDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

EncryptionChoiceDialog::EncryptionChoiceDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qmEncryptionChoiceDialog"));
    setWindowTitle(tr("加密方式"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(10);
    auto* title = new QLabel(tr("加密方式"), this);
    title->setProperty("title", true);
    layout->addWidget(title);
    auto* text = new QLabel(tr("请选择加密方式："), this);
    text->setProperty("muted", true);
    layout->addWidget(text);
    _master = _option(QStringLiteral("lock"), AppTheme::current().colors.primary, tr("使用当前主密码"),
                      tr("使用您当前登录的主密码加密（推荐）"), Choice::masterPassword);
    _custom = _option(QStringLiteral("password"), QColor(0x15, 0x65, 0xC0), tr("使用自定义密码"),
                      tr("使用不同的密码加密，可用于多个密码库"), Choice::customPassword);
    layout->addWidget(_master);
    layout->addWidget(_custom);
    auto* buttons = new DialogButtons(this);
    _cancel = buttons->cancelButton();
    layout->addLayout(buttons);
    // Focus starts on the recommended row, so pressing Enter straight away picks the master
    // password.
    _master->setFocus();
}

QPushButton* EncryptionChoiceDialog::_option(const QString& icon, const QColor& color, const QString& title,
                                             const QString& subtitle, Choice choice) {
    // A whole-row button: reachable with Tab, pressed with Enter or Space.
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("qmEncryptionOption"));
    // The button has no text of its own, only child labels, so assistive tools need the name and
    // description set here.
    button->setAccessibleName(title);
    button->setAccessibleDescription(subtitle);
    button->setAutoDefault(true);
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so room for two lines has to be reserved.
    button->setMinimumHeight(64);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(14);
    row->addWidget(new IconLabel(
        icon, 24, [color] { return color; }, button));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, button);
    titleLabel->setProperty("textStyle", "strong");
    // Leaves mouse events to the button, so the whole row acts as one target.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* subtitleLabel = new QLabel(subtitle, button);
    subtitleLabel->setProperty("muted", true);
    subtitleLabel->setProperty("textStyle", "small");
    subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    connect(button, &QPushButton::clicked, this, [this, choice] {
        // Stored before accept(), since whoever waits for the dialog reads choice() once it has
        // ended.
        _choice = choice;
        accept();
    });
    return button;
}

}  // namespace qm
