#pragma once

#include <QCoroTask>

#include "ui/widgets/ScrollingContent.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace qm {

class BusyButton;
class LabeledField;
class Registry;

// Moves the vault to another data directory and remembers it for the next
// start. An empty field means the default directory in the documents folder.
class StorageDirectoryDialog : public ScrollingDialog {
    Q_OBJECT
public:
    StorageDirectoryDialog(Registry& registry, QString currentDirectory, QWidget* parent = nullptr);

private:
    QCoro::Task<> _changeDirectory();
    void _setBusy(bool busy);

    Registry& _registry;
    bool _busy = false;
    QLabel* _current;
    LabeledField* _field;
    BusyButton* _change;
    QPushButton* _cancel;
    QToolButton* _close;
};

}  // namespace qm
