/*
 * Shows dialogs window-modal over a veil and lets coroutines await their result. confirmDelete
 * fills in default texts and hands on to confirm, which builds the dialog and awaits exec; exec
 * shows it through present and resumes when the dialog finishes. present first settles which
 * window lies below, veils it, shows the dialog and then gives it the oldest queued hook, if there
 * is one. The hook queue is one static list for the whole process, so a hook left in it acts on
 * whichever dialog is presented next.
 */
#include "ui/foundation/DialogSeam.h"

#include <qcorosignal.h>
#include <QApplication>
#include <QEvent>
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

// A veil over the window a dialog covers, so what lies below reads as out of
// reach while the dialog is up. It follows the window's size and goes with
// the dialog.
class DialogScrim : public QWidget {
public:
    DialogScrim(QWidget* below, QDialog* dialog) : QWidget(below) {
        setObjectName(QStringLiteral("qmDialogScrim"));
        // A plain QWidget subclass paints no style sheet background without this attribute.
        setAttribute(Qt::WA_StyledBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(below->rect());
        below->installEventFilter(this);
        dialog->installEventFilter(this);
        QObject::connect(dialog, &QDialog::finished, this, &QObject::deleteLater);
        // Covers a dialog destroyed without finishing; a repeated deleteLater on the same veil
        // does no harm.
        QObject::connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
        show();
        raise();
    }

protected:
    // Watches two objects: a resize of the window below refits the veil, a hide of the dialog
    // removes it. Returning false lets both handle their events as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        } else if (watched != parentWidget() && event->type() == QEvent::Hide) {
            deleteLater();  // the dialog went without finishing
        }
        return false;
    }
};

// The window the dialog opens over. A dialog asked for while another one is
// up belongs to that one: modal to it and drawn above it, one at a time.
QWidget* windowBelow(QDialog* dialog) {
    QWidget* parent = dialog->parentWidget();
    if (parent == nullptr) {
        return nullptr;
    }
    auto* top = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Say dialog A is up over window W and B is asked for with a parent inside W. The walk up from
    // A's parent reaches W, so B becomes A's child and the veil goes over A. If A stands over some
    // other window, B stays with W.
    if (top != nullptr && top != dialog && top->isVisible() && top != parent->window()) {
        // Only a dialog that itself stands over this dialog's window.
        for (QWidget* w = top->parentWidget(); w != nullptr; w = w->parentWidget()) {
            if (w == parent->window()) {
                // The flags are passed along because setParent without them would turn the dialog
                // into an embedded child widget. Reparenting also hides a widget, so this has to
                // come before show.
                dialog->setParent(top, dialog->windowFlags());
                return top;
            }
        }
    }
    return parent->window();
}
}  // namespace

void DialogSeam::onNextDialog(Hook hook) {
    hooks().append(std::move(hook));
}

void DialogSeam::answerNext(int result) {
    // done emits finished with this code, which is the signal exec awaits.
    onNextDialog([result](QDialog* dialog) { dialog->done(result); });
}

void DialogSeam::clearHooks() {
    hooks().clear();
}

int DialogSeam::pendingHooks() {
    return static_cast<int>(hooks().size());
}

void DialogSeam::present(QDialog* dialog) {
    if (QWidget* below = windowBelow(dialog)) {
        new DialogScrim(below, dialog);
    }
    // Has to come before show: changing the modality of a visible window has no effect until it is
    // hidden and shown again.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (!hooks().isEmpty()) {
        Hook hook = hooks().takeFirst();
        QPointer<QDialog> guard(dialog);
        // The zero timer fires once control is back in the event loop, when exec is already
        // awaiting finished. A hook run right here could close the dialog before that and leave
        // the coroutine waiting. As the timer's context, the dialog takes the pending call with it
        // if it is destroyed first.
        QTimer::singleShot(0, dialog, [guard, hook = std::move(hook)] {
            if (guard) {
                hook(guard);
            }
        });
    }
}

QCoro::Task<int> DialogSeam::exec(QDialog* dialog) {
    // Closing must not delete the dialog, since exec schedules the deletion itself once the result
    // has arrived.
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
    // As tall as the wrapped message needs at the width the texts take (a
    // long message or title would otherwise be cut off at the bottom).
    layout->setSizeConstraint(QLayout::SetFixedSize);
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
    ok->setObjectName(QStringLiteral("qmConfirmOk"));
    // destructive wins when both flags are set.
    if (destructive) {
        ok->setProperty("tone", "danger");
    } else if (caution) {
        ok->setProperty("tone", "caution");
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
    // Cancel, Escape and Navigator::closeDialogs end in reject, so each of them gives false.
    co_return result == QDialog::Accepted;
}

QCoro::Task<bool> DialogSeam::confirmDelete(QWidget* parent, QString message, QString title,
                                            QString confirmText) {
    if (title.isEmpty()) {
        title = QCoreApplication::translate("DialogSeam", "确认删除");
    }
    if (confirmText.isEmpty()) {
        confirmText = QCoreApplication::translate("DialogSeam", "删除");
    }
    return confirm(parent, std::move(title), std::move(message), std::move(confirmText),
                   QCoreApplication::translate("DialogSeam", "取消"), true);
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
