#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qm {

// Asks for the name of a new group. Accepts only a name with something
// other than spaces; name() is trimmed.
class AddGroupDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddGroupDialog(QWidget* parent = nullptr);

    QString name() const;

private:
    void _submit();

    QLineEdit* _name;
    QPushButton* _add;
    QPushButton* _cancel;
};

}  // namespace qm
