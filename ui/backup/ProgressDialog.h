#pragma once

#include <QDialog>

class QLabel;

namespace qm {

// A modal spinner with one line of text that the user cannot dismiss (no
// close button, Escape and outside clicks do nothing); the flow that opened
// it closes it with finish().
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void finish();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* _label;
    bool _finishing = false;
};

}  // namespace qm
