#pragma once

class QWidget;

namespace qm {

// Marks a text field as holding a typed secret: assistive technology gets
// its label and a password role, never its text (not even while the text is
// shown on screen). Call before the field is first queried for accessibility.
void markSecretForAccessibility(QWidget* field);
bool isSecretForAccessibility(const QWidget* field);

}  // namespace qm
