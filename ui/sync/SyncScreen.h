#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;
class QToolButton;
class QPushButton;

namespace qm {

class Registry;
class SyncButtons;

// "同步与备份": the sync server with upload and download, backup export and
// import, and the data directory.
class SyncScreen : public QWidget {
    Q_OBJECT
public:
    explicit SyncScreen(Registry& registry, QWidget* parent = nullptr);

    // Spinner, error text or the page, as the settings state says.
    QWidget* currentView() const;
    QString errorText() const;

    void openSettingsDialog();
    void exportBackup();
    void importBackup();
    void importFromOtherApp();
    void exportToOtherApp();
    void openStorageDirectoryDialog();

private:
    void _showState();
    QWidget* _buildPage();

    Registry& _registry;
    QStackedLayout* _stack;
    QWidget* _spinner;
    QLabel* _error;
    QWidget* _page;
    QToolButton* _help = nullptr;
    QPushButton* _configure = nullptr;
    SyncButtons* _buttons = nullptr;
    QLabel* _endpoint = nullptr;
    QLabel* _directory = nullptr;
};

}  // namespace qm
