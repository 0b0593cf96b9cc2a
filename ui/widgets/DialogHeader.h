#pragma once

#include <QString>
#include <QWidget>

class QDialog;
class QLabel;
class QToolButton;

namespace qm {

// The top row of the app's dialogs: an icon on a tinted tile, the title (and
// an optional muted line below it) and a close button that rejects the dialog.
class DialogHeader : public QWidget {
    Q_OBJECT
public:
    DialogHeader(const QString& icon, const QString& title, QDialog* dialog, const QString& subtitle = {});

    // Null without a subtitle.
    QLabel* subtitleLabel() const { return _subtitle; }
    QToolButton* closeButton() const { return _close; }
    // Puts a further icon button (help, …) before the close button, and
    // before it in the tab order.
    void addButton(QToolButton* button);

private:
    QLabel* _title;
    QLabel* _subtitle = nullptr;
    QToolButton* _close;
};

}  // namespace qm
