#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QSet>
#include <QStringList>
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

// The forms a text written in the source language may be shown in under root:
// itself, and its translation in the context of any class in root's tree or
// above it (the class that shows a text translates it), so one lookup finds the
// control in a Chinese and in an English run alike.
inline QStringList shownForms(const QObject* root, const QString& text) {
    QSet<QByteArray> contexts;
    QList<const QObject*> objects;
    for (const QObject* up = root; up != nullptr; up = up->parent()) {
        objects << up;  // a screen names the controls of its inner areas too
    }
    for (const QObject* child : root->findChildren<QObject*>()) {
        objects << child;
    }
    for (const QObject* object : objects) {
        for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
            contexts.insert(QByteArray(meta->className()));
        }
    }
    QStringList forms = {text};
    const QByteArray source = text.toUtf8();
    for (const QByteArray& context : contexts) {
        const QString shown = QCoreApplication::translate(context.constData(), source.constData());
        if (!forms.contains(shown)) {
            forms << shown;
        }
    }
    return forms;
}

// The dialog's button with this text (push or tool button), or null.
inline QAbstractButton* buttonWithText(const QWidget* dialog, const QString& text) {
    const QStringList forms = shownForms(dialog, text);
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (forms.contains(button->text())) {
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
