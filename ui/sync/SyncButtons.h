#pragma once

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

namespace qm {

class BusyButton;
class Registry;

// Upload to and download from the configured sync server. Both buttons are
// enabled only with a sync configuration and while neither runs.
class SyncButtons : public QWidget {
    Q_OBJECT
public:
    explicit SyncButtons(Registry& registry, QWidget* parent = nullptr);

    bool isBusy() const { return _busy; }

private:
    QCoro::Task<> _uploadData();
    QCoro::Task<> _downloadData();
    void _setBusy(bool busy, BusyButton* which);
    void _updateEnabled();
    bool _configured() const;

    Registry& _registry;
    bool _busy = false;
    BusyButton* _upload;
    BusyButton* _download;
};

}  // namespace qm
