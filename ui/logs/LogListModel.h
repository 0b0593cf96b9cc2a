#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "core/logging/LogEntry.h"

namespace qm {

// How a level looks in both log viewers.
struct LogLevelLook {
    QString name;  // "调试", "信息", "警告", "错误"
    QString icon;
    QColor color;
};
const LogLevelLook& logLevelLook(LogLevel level);
// "09:03:07"
QString logTimeOfDay(const LogEntry& entry);

// The entries a viewer shows, newest first. Replacing them resets the
// model: the view lays out again, no widget is created or destroyed.
class LogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EntryIndexRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(LogSnapshot entries);
    const LogSnapshot& entries() const { return _entries; }
    const LogEntry& entry(int row) const { return _entries[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    LogSnapshot _entries;
};

// Paints one entry as a card: the logs page's dense tile (icon, message up
// to three lines, "[source] LEVEL", time) or the home section's row (tinted
// icon tile, level name over the message, time). Row heights are cached per
// message and width, so re-filtering a full log costs lookups only.
class LogEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Style { tile, section };

    explicit LogEntryDelegate(Style style, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap _icon(LogLevel level, int size, qreal dpr) const;
    int _messageHeight(const QString& message, const QFont& font, int width) const;

    Style _style;
    mutable QHash<QString, QPixmap> _icons;
    mutable QHash<QPair<QString, int>, int> _heights;
};

}  // namespace qm
