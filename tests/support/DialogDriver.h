#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <optional>

#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/NoticeOverlay.h"

namespace qm::testing {

// The first visible dialog of this type, waiting for it to appear.
template <typename T = QDialog>
T* waitForDialog(int timeoutMs = 5000) {
    T* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QDialog* dialog : DialogSeam::visibleDialogs()) {
                if (auto* typed = qobject_cast<T*>(dialog)) {
                    found = typed;
                }
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// The dialog's button with this text (push or tool button), or null.
inline QAbstractButton* buttonWithText(const QWidget* dialog, const QString& text) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// Clicks the button with this text on the next dialog shown.
inline void pressOnNextDialog(const QString& text) {
    DialogSeam::onNextDialog([text](QDialog* dialog) {
        if (QAbstractButton* button = buttonWithText(dialog, text)) {
            button->click();
        }
    });
}

// Waits for a notice with this text, of this kind when one is given.
inline bool waitForNotice(const QString& text, std::optional<NoticeKind> kind = std::nullopt,
                          int timeoutMs = 15000) {
    return QTest::qWaitFor(
        [&] {
            for (const auto& record : NoticeOverlay::history()) {
                if (record.text == text && (!kind || record.kind == *kind)) {
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
}

}  // namespace qm::testing
