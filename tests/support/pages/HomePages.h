#pragma once

#include <QLayout>

#include "support/Pages.h"
#include "ui/home/NavigationMenu.h"
#include "ui/widgets/ClipboardCountdown.h"

namespace qm::testing {

// The main screen: the side bar with the sections, and the page shown.
struct HomePage {
    const QWidget* screen;

    QWidget* sideBar() const { return controlCalled<QWidget>(screen, "qmSideBar"); }
    // Found by name: the product's name is its only text, hidden when collapsed.
    QLabel* productName() const { return controlCalled<QLabel>(screen, "qmProductName"); }
    // The sections, top to bottom.
    QList<NavigationMenu*> menuItems() const { return screen->findChildren<NavigationMenu*>(); }
    QToolButton* lockButton() const { return controlNamed<QToolButton>(screen, QStringLiteral("立即锁定")); }
    // Found by name: its name says which way it folds.
    QToolButton* collapseToggle() const { return controlCalled<QToolButton>(screen, "qmCollapseToggle"); }
    ClipboardCountdown* clipboardCountdown() const {
        return controlCalled<ClipboardCountdown>(screen, "qmClipboardCountdown");
    }
    // The page of the selected section, first in the area beside the side bar.
    QWidget* sectionPage() const {
        QLayoutItem* first = controlCalled<QWidget>(screen, "qmSectionHost")->layout()->itemAt(0);
        return first != nullptr ? first->widget() : nullptr;
    }
};

}  // namespace qm::testing
