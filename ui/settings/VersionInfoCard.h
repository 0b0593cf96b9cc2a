#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace qm {

// The program's version and build number; on the desktop with a button that
// opens the update page.
class VersionInfoCard : public QFrame {
    Q_OBJECT
public:
    VersionInfoCard(bool withUpdateButton, std::function<void()> openUpdate, QWidget* parent = nullptr);

    QString versionText() const;
    QString buildText() const;

private:
    void _load();

    bool _compact;
    QStackedLayout* _stack;
    QLabel* _version;
    QLabel* _build;
    QPushButton* _update = nullptr;
};

}  // namespace qm
