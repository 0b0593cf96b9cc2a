#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;

namespace qm {

enum class NoticeKind { info, success, failure, hint };

// One transient message at the bottom of a window. A new notice replaces the
// one on screen.
class NoticeOverlay : public QFrame {
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;

    struct Record {
        QString text;
        NoticeKind kind = NoticeKind::info;
        int durationMs = 0;
    };

    // Shows the notice in the window that holds the widget.
    static void show(const QWidget* context, const QString& text, NoticeKind kind = NoticeKind::info,
                     int durationMs = defaultDurationMs);
    // A notice with one action button (it runs the action and hides the
    // notice). Its text may be a secret the user asked to see, so it is not
    // added to the history.
    static void showWithAction(const QWidget* context, const QString& text, NoticeKind kind, int durationMs,
                               const QString& actionText, std::function<void()> action);
    // A success notice of a change that can be taken back: its "撤销" action
    // (a button, reachable with Tab) runs undo. The text is recorded in the
    // history like any notice.
    static void showUndoable(const QWidget* context, const QString& text, std::function<void()> undo);
    // The overlay of a window, created on first use.
    static NoticeOverlay* forWindow(QWidget* window);

    // Text on screen now, empty when hidden.
    QString currentText() const;
    NoticeKind currentKind() const { return _kind; }
    // Every notice shown in this process, oldest first (tests read it).
    static QList<Record>& history();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit NoticeOverlay(QWidget* window);
    void _display(const QString& text, NoticeKind kind, int durationMs);
    void _place();

    QLabel* _icon;
    QLabel* _label;
    QPushButton* _action;
    std::function<void()> _onAction;
    QTimer _timer;
    NoticeKind _kind = NoticeKind::info;
};

}  // namespace qm
