/*
 * Positions a panel by hand at a page's right edge and reserves its room through the right margin
 * of the page's layout, which must exist.
 */
#include "ui/widgets/SidePanel.h"

#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace qm {

int placeSidePanel(QWidget* page, QWidget* panel, int besideWidth) {
    const int shown = std::min(panel->isVisible() ? panel->width() : 0, page->width());
    if (panel->isVisible()) {
        panel->setGeometry(page->width() - shown, 0, shown, page->height());
        panel->raise();
    }
    const bool beside = page->width() >= besideWidth;
    QMargins margins = page->layout()->contentsMargins();
    // With besideWidth 700 and a panel of 300, a page of 800 keeps 500 for content; a page of 600
    // keeps all 600, partly covered.
    margins.setRight(beside ? shown : 0);
    page->layout()->setContentsMargins(margins);
    return page->width() - (beside ? shown : 0);
}

QSize minimumSizeBesidePanel(const QWidget* page, QSize layoutMinimum) {
    // Takes off the reserved margin, which would otherwise count towards the minimum and stop the
    // page from getting narrow enough to be covered.
    return {layoutMinimum.width() - page->layout()->contentsMargins().right(), layoutMinimum.height()};
}

}  // namespace qm
