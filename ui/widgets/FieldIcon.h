#pragma once

class QIcon;
class QLineEdit;

namespace qm {

// A decorative icon at the start of a one-line field: painted inside it, the
// text moved past it. Unlike a line edit action it is no button, takes no
// focus or click and adds nothing to what a screen reader announces (the
// field's label already says what it is).
void addDecorativeIcon(QLineEdit* edit, const QIcon& icon, int size = 20);

}  // namespace qm
