#pragma once

#include <QCoroTask>
#include <QDialog>

class QToolButton;

namespace qm {

// What a sync server has to answer, with curl examples; information only.
class ApiHelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit ApiHelpDialog(QWidget* parent = nullptr);

    QToolButton* closeButton() const { return _close; }
    // The example blocks (upload, download), as shown.
    QStringList examples() const { return _examples; }

    static QString uploadExample();
    static QString downloadExample();

private:
    QWidget* _endpoint(const QString& method, const QString& heading, const QString& description,
                       const QString& example);
    QWidget* _infoBox(const QString& icon, const QString& heading, const QStringList& lines);

    QToolButton* _close;
    QStringList _examples;
};

// Shows the dialog over the screen's window until it is closed.
QCoro::Task<> showApiHelpDialog(QWidget* screen);

}  // namespace qm
