#pragma once

#include <QLineEdit>
#include <QWidget>

class QLabel;
class QAction;

namespace qm {

// A text field with its label above, an optional guidance line and an error
// line below. Secret fields hide their text, keep it away from input-method
// learning and may offer an eye button to show it.
class LabeledField : public QWidget {
    Q_OBJECT
public:
    LabeledField(const QString& label, QWidget* parent = nullptr);

    QLineEdit* edit() const { return _edit; }
    QString text() const { return _edit->text(); }
    // Renames the field (label and accessible name) in place.
    void setLabel(const QString& label);

    void setSecret(bool secret, bool withToggle);
    bool isObscured() const { return _edit->echoMode() == QLineEdit::Password; }
    // Flips between hidden and shown (the eye button does this).
    void toggleObscured();

    void setHelperText(const QString& text);
    QString helperText() const;
    void setPlaceholder(const QString& text) { _edit->setPlaceholderText(text); }
    // Empty clears the error.
    void setError(const QString& message);
    QString errorText() const;

signals:
    void submitted();

private:
    void _updateToggleIcon();

    QLabel* _label;
    QLineEdit* _edit;
    QLabel* _helper;
    QLabel* _error;
    QAction* _toggle = nullptr;
};

}  // namespace qm
