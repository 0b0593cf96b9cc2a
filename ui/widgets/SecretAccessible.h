#pragma once

class QWidget;

namespace qm {

// Marks a text field as holding a typed secret: assistive technology gets its
// label and, while the text is hidden, a password role and bullets; once the
// text is shown in clear (the eye button, a multi-line certificate) it reads
// what the screen shows. Call before the field is first queried.
void markSecretForAccessibility(QWidget* field);
bool isSecretForAccessibility(const QWidget* field);

}  // namespace qm
