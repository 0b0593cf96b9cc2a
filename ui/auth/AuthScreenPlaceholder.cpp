/*
 * Fills the page with a single grid cell and centres a progress ring in it, with no text or
 * controls.
 */
#include "ui/auth/AuthScreenPlaceholder.h"

#include <QGridLayout>

#include "ui/widgets/ProgressRing.h"

namespace qm {

AuthScreenPlaceholder::AuthScreenPlaceholder(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("qmWaitingPage"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new ProgressRing(40, this), 0, 0, Qt::AlignCenter);
}

}  // namespace qm
