#pragma once

class QWidget;

namespace qm {

// Gives the target the keyboard focus each time the page is shown, so what
// the user types first lands there (a page built before it joined its window
// loses a focus set in its constructor).
void focusWhenShown(QWidget* page, QWidget* target);

}  // namespace qm
