#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

#include "state/foundation/UnreadableRecords.h"
#include "state/totp/TotpEntriesNotifier.h"
#include "ui/totp/TotpDetailPanel.h"

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace qm {

class Clipboard;
class Registry;
class TotpListModel;

// The authenticator page: entry cards on the left, the detail panel of the
// chosen entry on the right. A one-second tick refreshes the panel only.
class TotpScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 400;
    // Narrower than this beside the panel, the cards and the add button get
    // cramped: the panel covers them instead.
    static constexpr int minimumListWidth = 420;

    explicit TotpScreen(Registry& registry, QWidget* parent = nullptr);
    ~TotpScreen() override;

    bool isPanelOpen() const { return _panelOpen; }
    void openEntry(const TotpEntry& entry);
    void closePanel();
    // What the one-second timer runs.
    void tick();

    TotpDetailPanel* panel() const { return _panel; }
    QListView* listView() const { return _list; }
    TotpListModel* model() const { return _model; }
    QPushButton* addButton() const { return _add; }
    QPushButton* recycleBinButton() const { return _bin; }
    // The "撤销" of a deletion notice: puts the entry back from the recycle bin.
    QCoro::Task<> undoDelete(QString id);
    QLabel* stateLabel() const { return _stateLabel; }
    QStackedWidget* entryArea() const { return _area; }
    QTimer& ticker() { return _ticker; }

    // Opens the add dialog and reloads when it added something.
    QCoro::Task<> openAddDialog();

    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Beside the cards when both fit, over them in a narrow window.
    void _placePanel();
    void _render();
    void _copyCode();
    QCoro::Task<> _confirmDelete();
    QCoro::Task<> _showQr();
    void _animatePanel(bool open);

    Registry& _registry;
    std::shared_ptr<TotpEntriesNotifier> _notifier;
    std::shared_ptr<Clipboard> _clipboard;
    QTimer _ticker;
    bool _panelOpen = false;
    QWidget* _content = nullptr;
    UnreadableNotice _unreadable{unreadableRecords::totpEntries()};

    QPushButton* _add;
    QPushButton* _bin;
    QStackedWidget* _area;
    QLabel* _stateLabel;
    QListView* _list;
    TotpListModel* _model;
    TotpDetailPanel* _panel;
    QVariantAnimation _panelAnimation;
};

}  // namespace qm
