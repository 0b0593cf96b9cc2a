#pragma once

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "support/DialogDriver.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm::testing {

// Screens and dialogs reached as a user reaches them: a field by its label
// (the name a screen reader says), a button by its text (DialogDriver.h) or its object name.
inline LabeledField* fieldLabelled(const QWidget* root, const QString& label) {
    const QStringList forms = shownForms(root, label);
    for (LabeledField* field : root->findChildren<LabeledField*>()) {
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(field->edit());
        if (a11y != nullptr && forms.contains(a11y->text(QAccessible::Name))) {
            return field;
        }
    }
    return nullptr;
}

// The close button of a dialog's header, named "关闭".
inline QToolButton* closeButtonOf(const QWidget* dialog) {
    const QStringList forms = shownForms(dialog, QStringLiteral("关闭"));
    for (QToolButton* button : dialog->findChildren<QToolButton*>()) {
        if (forms.contains(button->accessibleName())) {
            return button;
        }
    }
    return nullptr;
}

inline bool isBusy(const QPushButton* button) {
    const auto* busy = qobject_cast<const BusyButton*>(button);
    return busy != nullptr && busy->isBusy();
}

// A control of this type by the name a screen reader says: its accessible
// name where it has one (a combo box says its choice otherwise), else its text.
template <typename T>
T* controlNamed(const QWidget* root, const QString& name) {
    const QStringList forms = shownForms(root, name);
    for (T* control : root->findChildren<T*>()) {
        if (forms.contains(control->accessibleName())) {
            return control;
        }
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(control);
        if (a11y != nullptr && forms.contains(a11y->text(QAccessible::Name))) {
            return control;
        }
    }
    return nullptr;
}

inline QPushButton* buttonNamed(const QWidget* root, const QString& name) {
    return controlNamed<QPushButton>(root, name);
}

// A control without a stable name (a busy button, a list), by its object name.
template <typename T>
T* controlCalled(const QWidget* root, const char* objectName) {
    return root->findChild<T*>(QLatin1String(objectName));
}

// A label showing exactly this text, as it is read on screen.
inline QLabel* labelWithText(const QWidget* root, const QString& text) {
    const QStringList forms = shownForms(root, text);
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (forms.contains(label->text())) {
            return label;
        }
    }
    return nullptr;
}

// The value read out beside a caption ("算法" → "SHA1"): the caption's buddy.
inline QLabel* valueCaptioned(const QWidget* root, const QString& caption) {
    QLabel* label = labelWithText(root, caption);
    return label != nullptr ? qobject_cast<QLabel*>(label->buddy()) : nullptr;
}

// The eye button of a secret field: its name says what it will do, so by object name.
inline QAction* obscureToggleOf(const LabeledField* field) {
    return field->edit()->findChild<QAction*>(QStringLiteral("qmObscureToggle"));
}

// The action of the notice shown at the bottom of a window ("撤销", ...).
inline QPushButton* noticeActionOf(const QWidget* overlay) {
    return controlCalled<QPushButton>(overlay, "qmNoticeAction");
}

}  // namespace qm::testing
