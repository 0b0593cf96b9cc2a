#pragma once

#include <QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

#include "core/models/PasswordEntry.h"
#include "core/models/PasswordGroup.h"
#include "state/foundation/UnreadableRecords.h"
#include "state/passwords/PasswordListIndex.h"
#include "state/passwords/PasswordsPageState.h"
#include "ui/foundation/NoticeOverlay.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;

class QPushButton;
class QStackedWidget;
class QToolButton;

namespace qm {

class GroupChipsRow;
class PasswordCardDelegate;
class PasswordCardView;
class PasswordForm;
class PasswordHistoryPanel;
class PasswordListModel;
class Registry;

// The "密码" page: toolbar, group chips, selection bar, the card flow and the
// right panel with the add or edit form. Observes the entries and groups
// state; decrypts a secret only for one reveal or copy.
class PasswordsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 450;
    static constexpr int panelAnimationMs = 300;
    static constexpr int revealNoticeMs = 3000;
    // Narrower than the panel plus this, the panel covers the list.
    static constexpr int minimumListWidth = 420;
    // Below this, or below the width the labels need, the toolbar buttons show their icons only.
    static constexpr int compactToolbarWidth = 720;
    // How much narrower than their size hints the labelled toolbar buttons may get.
    static constexpr int toolbarSlack = 50;

    explicit PasswordsScreen(Registry& registry, QWidget* parent = nullptr);
    ~PasswordsScreen() override;

    PasswordsPageState& pageState() { return _page; }
    PasswordListModel* model() const { return _model; }
    PasswordCardView* cardView() const { return _view; }
    QLineEdit* searchField() const { return _search; }
    QToolButton* sortButton() const { return _sort; }
    QPushButton* addButton() const { return _add; }
    QPushButton* selectModeButton() const { return _selectMode; }
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* healthButton() const { return _health; }
    QPushButton* recycleBinButton() const { return _bin; }
    GroupChipsRow* groupChips() const { return _chips; }
    QWidget* selectionBar() const { return _selectionBar; }
    QLabel* selectionCount() const { return _selectionCount; }
    QPushButton* selectAllButton() const { return _selectAll; }
    QPushButton* cancelSelectionButton() const { return _cancelSelection; }
    QPushButton* selectionDeleteButton() const { return _selectionDelete; }
    QStackedWidget* entryArea() const { return _area; }
    QLabel* errorLabel() const { return _error; }
    QWidget* emptyState() const { return _empty; }
    QWidget* panel() const { return _panel; }
    QLabel* panelTitle() const { return _panelTitle; }
    QToolButton* panelCloseButton() const { return _panelClose; }
    PasswordForm* form() const;
    // The context menu while it is open (tests act on it).
    QMenu* contextMenu() const { return _menu; }

    // Card actions, as the gestures and the context menu run them.
    QCoro::Task<> openForEdit(PasswordEntry entry);
    QCoro::Task<> copyPasswordVerified(PasswordEntry entry);
    void copyUsername(const PasswordEntry& entry);
    // Both ask for the master password when the last proof is too old, as
    // every reveal and copy of a password does.
    QCoro::Task<> reveal(PasswordEntry entry);
    QCoro::Task<> copyFromCard(PasswordEntry entry);
    QCoro::Task<> deleteEntry(PasswordEntry entry);
    QCoro::Task<> deleteSelection();
    // The "撤销" of a deletion notice: puts the items back from the recycle bin.
    QCoro::Task<> undoDelete(QStringList ids);
    // "恢复此版本" in the edit panel's history.
    QCoro::Task<> restoreVersion(QString id, int index);
    QCoro::Task<> addGroup();
    QCoro::Task<> deleteGroup(PasswordGroup group);
    // The health report; an item chosen there opens in the edit form.
    QCoro::Task<> openHealth();

    QLabel* resultCount() const { return _resultCount; }
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _buildToolbar(QWidget* column);
    void _buildSelectionBar(QWidget* column);
    void _buildArea(QWidget* column);
    void _buildPanel();
    void _installShortcuts();
    void _followGroupView();
    void _onIndexChanged();
    void _updateArea();
    void _onSelectionChanged();
    // The view marks the selected cards too, for assistive technology.
    void _mirrorSelection();
    void _onPanelChanged();
    void _placePanel();
    int _labelledToolbarWidth() const;
    void _showContextMenu(int row, const QPoint& globalPos);
    void _onCardClicked(int row);
    void _updateSortButton();
    void _putSecretOnClipboard(const QString& secret);
    // The entry's password once the master password was proved recently
    // enough (asking under this title otherwise); nothing when refused or
    // unreadable, which was then said.
    QCoro::Task<std::optional<QString>> _verifiedSecret(PasswordEntry entry, QString title);
    // Puts the password on the clipboard behind that gate, then says done.
    QCoro::Task<> _copyVerified(PasswordEntry entry, QString done);
    void _notice(const QString& text, NoticeKind kind);
    // A deletion's notice, with "撤销" for the deleted ids.
    void _noticeUndo(const QString& text, QStringList ids);
    void _connectHistory(PasswordHistoryPanel* history);
    // Waits for a change of stored data: true when it went through and the
    // page is still there; a failure is shown ("错误: " + its error, red).
    QCoro::Task<bool> _change(QCoro::Task<> change);
    QCoro::Task<> _reloadThenClose(QString id);
    void _focusCard(const QString& id);
    void _takePendingFocus();

    Registry& _registry;
    PasswordsPageState _page;
    UnreadableNotice _unreadable{unreadableRecords::items()};
    std::shared_ptr<PasswordIndexHolder> _groupView;
    QMetaObject::Connection _groupViewConnection;
    QString _followedGroup;
    bool _loadStarted = false;

    PasswordListModel* _model;
    PasswordCardDelegate* _delegate;
    PasswordCardView* _view;
    QHBoxLayout* _toolbar;
    QLabel* _title;
    QLineEdit* _search;
    QToolButton* _sort;
    QMenu* _sortMenu;
    QPushButton* _add;
    QPushButton* _selectMode;
    QPushButton* _delete;
    QPushButton* _health;
    QPushButton* _bin;
    GroupChipsRow* _chips;
    QWidget* _selectionBar;
    QLabel* _selectionCount;
    QPushButton* _selectAll;
    QPushButton* _cancelSelection;
    QPushButton* _selectionDelete;
    QStackedWidget* _area;
    QWidget* _loading;
    QLabel* _error;
    QWidget* _empty;
    QLabel* _emptyHeadline;
    QLabel* _emptyHint;
    QLabel* _resultCount;
    QWidget* _panel;
    QLabel* _panelIcon;
    QLabel* _panelTitle;
    QToolButton* _panelClose;
    QWidget* _panelBody;
    QPointer<PasswordForm> _form;
    QString _pendingFocus;
    QPointer<QMenu> _menu;
    QVariantAnimation _panelAnimation;
};

}  // namespace qm
