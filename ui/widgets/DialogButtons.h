#pragma once

#include <QHBoxLayout>

class QDialog;
class QPushButton;

namespace qm {

// The row at the foot of a dialog, right-aligned: a text button "取消" that
// rejects the dialog, then the button that confirms it (filled). Neither takes
// Enter for itself; the dialog decides what Enter does.
class DialogButtons : public QHBoxLayout {
public:
    explicit DialogButtons(QDialog* dialog);

    QPushButton* cancelButton() const { return _cancel; }
    // Adds the confirming button after "取消" (made after it, so Tab reaches
    // "取消" first); the dialog connects what it does.
    void addConfirm(QPushButton* confirm);

private:
    QPushButton* _cancel;
};

}  // namespace qm
