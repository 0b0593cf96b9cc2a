#pragma once

#include <QFrame>
#include <QHash>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/models/TotpEntry.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace qm {

class IconLabel;
class ScrollingContent;

// The right-hand panel of the authenticator page: the live code of one
// entry, its countdown and parameters, and the actions on it. refresh()
// touches only the code, the bar and the seconds.
class TotpDetailPanel : public QFrame {
    Q_OBJECT
public:
    using Clock = std::function<std::int64_t()>;  // whole seconds since the epoch
    static constexpr int warningSeconds = 5;

    explicit TotpDetailPanel(QWidget* parent = nullptr);

    void setClock(Clock clock);
    void showEntry(const TotpEntry& entry);
    void clearEntry();
    const std::optional<TotpEntry>& entry() const { return _entry; }
    // Recomputes the code and the countdown.
    void refresh();

    // The code as computed at the last refresh, without spaces; empty when the
    // entry's values give no code.
    QString currentCode() const { return _code; }
    bool isWarning() const { return _warning; }

    void showQr(const QImage& image);
    void hideQr();
    bool isQrShown() const;

signals:
    void closeRequested();
    void copyRequested();
    void qrRequested();
    void deleteRequested();

private:
    void _applyWarning(bool warning);

    Clock _clock;
    std::optional<TotpEntry> _entry;
    QString _code;
    bool _warning = false;
    bool _valid = true;

    ScrollingContent* _scroll;
    QWidget* _content;
    QToolButton* _close;
    QLabel* _tile;
    QLabel* _title;
    QLabel* _account;
    QPushButton* _codeBox;
    QLabel* _codeLabel;
    IconLabel* _copyIcon;
    QProgressBar* _progress;
    QLabel* _seconds;
    QHash<QString, QLabel*> _info;
    QPushButton* _copy;
    QPushButton* _qr;
    QPushButton* _delete;
    QLabel* _qrImage;
};

}  // namespace qm
