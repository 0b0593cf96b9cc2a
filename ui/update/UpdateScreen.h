#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>
#include <optional>

#include "state/update/UpdateNotifier.h"

class QPushButton;
class QVBoxLayout;

namespace qm {

class Registry;

// How the update page presents a failure: the first rule that matches the
// message (plain, case-sensitive substrings) picks colour, icon, title, text
// and whether a retry is offered.
struct UpdateErrorLook {
    QColor color;
    QString icon;
    QString title;
    QString text;
    bool retry = true;
};
UpdateErrorLook updateErrorLook(const std::optional<QString>& message);

// Checks for a new version as soon as it is shown, then follows the update
// state: change log and download button, progress with cancel, install, and
// the error box. The state outlives the page.
class UpdateScreen : public QWidget {
    Q_OBJECT
public:
    explicit UpdateScreen(Registry& registry, QWidget* parent = nullptr);

    UpdateStatus shownStatus() const { return _shown; }

private:
    void _show(const UpdateState& state);
    void _buildStatus(const UpdateState& state);
    void _updateProgress(const UpdateState& state);
    void _close();

    std::shared_ptr<UpdateNotifier> _notifier;
    QLabel* _version;
    QWidget* _statusHost;
    QVBoxLayout* _statusLayout;
    QPointer<QWidget> _status;
    QPointer<QProgressBar> _progress;
    QPointer<QLabel> _percent;
    QPointer<QLabel> _speed;
    UpdateStatus _shown = UpdateStatus::upToDate;
    bool _built = false;
};

}  // namespace qm
