#include "ui/foundation/DialogSeam.h"

#include <qcorosignal.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/PlainText.h"

namespace qm {

namespace {
QList<DialogSeam::Hook>& hooks() {
    static QList<DialogSeam::Hook> list;
    return list;
}
}  // namespace

void DialogSeam::onNextDialog(Hook hook) {
    hooks().append(std::move(hook));
}

void DialogSeam::answerNext(int result) {
    onNextDialog([result](QDialog* dialog) { dialog->done(result); });
}

void DialogSeam::clearHooks() {
    hooks().clear();
}

int DialogSeam::pendingHooks() {
    return static_cast<int>(hooks().size());
}

void DialogSeam::present(QDialog* dialog) {
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (!hooks().isEmpty()) {
        Hook hook = hooks().takeFirst();
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard, hook = std::move(hook)] {
            if (guard) {
                hook(guard);
            }
        });
    }
}

QCoro::Task<int> DialogSeam::exec(QDialog* dialog) {
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    present(dialog);
    QPointer<QDialog> guard(dialog);
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (guard) {
        guard->deleteLater();
    }
    co_return result;
}

QCoro::Task<bool> DialogSeam::confirm(QWidget* parent, QString title, QString message, QString confirmText,
                                      QString cancelText, bool destructive, bool caution) {
    auto* dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("qmConfirmDialog"));
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(380);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    auto* titleLabel = new PlainLabel(title, dialog);
    titleLabel->setProperty("title", true);
    auto* messageLabel = new PlainLabel(message, dialog);
    messageLabel->setWordWrap(true);
    messageLabel->setProperty("muted", true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(cancelText, dialog);
    cancel->setProperty("variant", "text");
    auto* ok = new QPushButton(confirmText, dialog);
    ok->setProperty("variant", "filled");
    if (destructive) {
        ok->setStyleSheet(QStringLiteral("QPushButton { background: #BA1A1A; color: white; }"));
    } else if (caution) {
        ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                              .arg(AppTheme::current().colors.warning.name()));
    }
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    const int result = co_await exec(dialog);
    co_return result == QDialog::Accepted;
}

QList<QDialog*> DialogSeam::visibleDialogs() {
    QList<QDialog*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible()) {
            dialogs.append(d);
        }
    }
    return dialogs;
}

}  // namespace qm
