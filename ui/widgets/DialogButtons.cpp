/*
 * Lays out a dialog's closing buttons: the leading stretch takes the spare width and so pushes the
 * buttons to the right.
 */
#include "ui/widgets/DialogButtons.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>

namespace qm {

DialogButtons::DialogButtons(QDialog* dialog) {
    addStretch(1);
    _cancel = new QPushButton(QCoreApplication::translate("DialogButtons", "取消"), dialog);
    _cancel->setProperty("variant", "text");
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
    // trigger this one.
    _cancel->setAutoDefault(false);
    addWidget(_cancel);
    QObject::connect(_cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

void DialogButtons::addConfirm(QPushButton* confirm) {
    confirm->setProperty("variant", "filled");
    addWidget(confirm);
}

}  // namespace qm
