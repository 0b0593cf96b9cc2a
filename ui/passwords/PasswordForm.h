#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/models/PasswordEntry.h"
#include "state/passwords/PasswordEntryForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace qm {

class BusyButton;
class LabeledField;
class PasswordHistoryPanel;
class Registry;

// The add form (no entry) or the edit form of one entry, in the right panel
// of the passwords page. Labels and rules follow the chosen type; the secret
// is encrypted when saving and decrypted only into its own field.
class PasswordForm : public QWidget {
    Q_OBJECT
public:
    PasswordForm(Registry& registry, std::optional<PasswordEntry> editing, QWidget* parent = nullptr);

    bool isEdit() const { return _editing.has_value(); }

    QComboBox* groupBox() const { return _group; }
    QComboBox* typeBox() const { return _type; }
    LabeledField* titleField() const { return _title; }
    LabeledField* addressField() const { return _address; }
    LabeledField* usernameField() const { return _username; }
    // The one-line secret field (every type but certificates).
    LabeledField* secretField() const { return _secret; }
    // The certificate's several lines.
    QPlainTextEdit* certificateEdit() const { return _certificate; }
    QLabel* certificateError() const { return _certificateError; }
    QAction* generateAction() const { return _generate; }
    QAction* generatePassphraseAction() const { return _generatePassphrase; }
    // Words in a generated passphrase: about 77.5 bits.
    static constexpr int passphraseWords = 6;
    QPlainTextEdit* notesEdit() const { return _notes; }
    QCheckBox* syncSwitch() const { return _sync; }
    BusyButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    // "历史记录" of the item (edit form only; nullptr in the add form).
    PasswordHistoryPanel* historyPanel() const { return _history; }

    PasswordEntryType chosenType() const;
    // "default" when no group is chosen.
    QString chosenGroupId() const;
    QString secretText() const;

    QCoro::Task<> save();

signals:
    // The stored entry's id.
    void saved(const QString& id);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _applyType();
    void _fillGroups();
    void _setBusy(bool busy);
    bool _validate();
    void _clearTexts();
    passwordEntryForm::Values _values() const;

    Registry& _registry;
    std::optional<PasswordEntry> _editing;
    std::optional<QString> _chosenGroup;  // none: "无分组"
    QComboBox* _group;
    QComboBox* _type;
    QScrollArea* _fieldsScroll;
    LabeledField* _title;
    LabeledField* _address;
    LabeledField* _username;
    LabeledField* _secret;
    QAction* _generate;
    QAction* _generatePassphrase;
    QWidget* _certificateBox;
    QLabel* _certificateLabel;
    QPlainTextEdit* _certificate;
    QLabel* _certificateError;
    QPlainTextEdit* _notes;
    QCheckBox* _sync;
    BusyButton* _save;
    QPushButton* _cancel = nullptr;
    PasswordHistoryPanel* _history = nullptr;
};

}  // namespace qm
