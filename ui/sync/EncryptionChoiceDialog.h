#pragma once

#include <QDialog>

class QPushButton;

namespace qm {

// "加密方式": the key an upload is sealed with. Accepted with a choice,
// rejected by "取消", the close icon or Escape.
class EncryptionChoiceDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { masterPassword, customPassword };

    explicit EncryptionChoiceDialog(QWidget* parent = nullptr);

    Choice choice() const { return _choice; }

private:
    QPushButton* _option(const QString& icon, const QColor& color, const QString& title,
                         const QString& subtitle, Choice choice);

    Choice _choice = Choice::masterPassword;
    QPushButton* _master;
    QPushButton* _custom;
    QPushButton* _cancel;
};

}  // namespace qm
