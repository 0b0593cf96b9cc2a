/*
 * Sets up a scroll area that makes its own content widget, and a dialog that holds one in a column
 * without margins.
 */
#include "ui/widgets/ScrollingContent.h"

#include <QVBoxLayout>

namespace qm {

ScrollingContent::ScrollingContent(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    _content = new QWidget(this);
    setWidget(_content);
}

void ScrollingContent::verticalOnly() {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

ScrollingDialog::ScrollingDialog(QWidget* parent) : QDialog(parent) {
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new ScrollingContent(this);
    _outer->addWidget(_scroll);
}

void ScrollingDialog::addFooter(QWidget* footer) {
    // Added to the outer layout rather than the scrolled content, which is why it keeps its place
    // while the body scrolls.
    _outer->addWidget(footer);
}

}  // namespace qm
