#pragma once

#include <QAbstractItemView>
#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace qm::test {

// The controls below root that Tab reaches but a screen reader would
// announce without a name (their class names; empty when all are named).
inline QStringList unnamedControls(QWidget* root) {
    QStringList unnamed;
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(root)) {
            continue;
        }
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        if (face == nullptr || face->text(QAccessible::Name).isEmpty()) {
            unnamed << QString::fromLatin1(control->metaObject()->className());
        }
    }
    return unnamed;
}

// What a screen reader reads for each item (or cell) of a view.
inline QStringList itemTexts(QAbstractItemView* view) {
    QStringList texts;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
    for (int i = 0; face != nullptr && i < face->childCount(); ++i) {
        texts << face->child(i)->text(QAccessible::Name);
    }
    return texts;
}

}  // namespace qm::test
