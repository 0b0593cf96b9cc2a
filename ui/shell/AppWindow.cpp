/*
 * Sets up a window with one empty stack, lets a Navigator fill it, and paints the gradient behind
 * the pages. It adds no page itself; its user does that through navigator().
 */
#include "ui/shell/AppWindow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/foundation/Navigator.h"

namespace qm {

AppWindow::AppWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("qmAppWindow"));
    setWindowTitle(QStringLiteral("Quillmere"));
    setMinimumSize(720, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    layout->addWidget(_stack);
    _navigator = new Navigator(_stack, this);
}

void AppWindow::paintEvent(QPaintEvent*) {
    // One gradient for every page, top-left to bottom-right.
    QPainter painter(this);
    // The corners come from the current size, so the gradient stretches with the window.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0.0, QColor::fromRgba(0xFFFFFFFF));
    gradient.setColorAt(0.48, QColor::fromRgba(0xFFFFEAF2));
    gradient.setColorAt(1.0, QColor::fromRgba(0xFFE2F1FF));
    painter.fillRect(rect(), gradient);
}

}  // namespace qm
