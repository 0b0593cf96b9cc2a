/*
 * Keeps a spinner window open until its owner ends it. Both ways a user could dismiss it, reject()
 * and closeEvent(), are blocked by one flag that only finish() sets.
 */
#include "ui/backup/ProgressDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/foundation/PlainText.h"
#include "ui/widgets/ProgressRing.h"

namespace qm {

ProgressDialog::ProgressDialog(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qmProgressDialog"));
    setWindowTitle(text);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(28, 24, 32, 24);
    layout->setSpacing(20);
    layout->addWidget(new ProgressRing(32, this));
    _label = new PlainLabel(text, this);
    _label->setProperty("textStyle", "lead");
    layout->addWidget(_label, 1);
    setAccessibleName(text);
}

QString ProgressDialog::text() const {
    return _label->text();
}

void ProgressDialog::finish() {
    // Set before done(), so that neither guard can hold up the closing.
    _finishing = true;
    done(QDialog::Accepted);
}

// QDialog sends Escape here.
void ProgressDialog::reject() {
    if (_finishing) {
        QDialog::reject();
    }
}

// Close requests from the window system arrive here and are ignored until finish() ran.
void ProgressDialog::closeEvent(QCloseEvent* event) {
    if (!_finishing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace qm
