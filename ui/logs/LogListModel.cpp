/*
 * Supplies log entries to a list view and paints each one either as a card or as a flat row. The
 * model holds one snapshot that setEntries replaces as a whole; the delegate fetches the entry by
 * row and places icon, time and text itself. sizeHint reserves the height that paint later fills,
 * so both have to use the same fonts, geometry constants and line wrapping. Pixmaps and message
 * heights are cached, because a view asks for them over and over.
 */
#include "ui/logs/LogListModel.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPainter>
#include <QTextLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/PlainText.h"

namespace qm {

namespace {

constexpr int cardMargin = 4;       // space around each card
constexpr int maxMessageLines = 3;  // longer messages end in an ellipsis

QFont smallFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(12);
    return font;
}

QFont titleFont(const QFont& base, bool semiBold) {
    QFont font = base;
    font.setPixelSize(14);
    if (semiBold) {
        font.setWeight(QFont::DemiBold);
    }
    return font;
}

// The message as at most three wrapped lines, the last one elided when cut.
QStringList wrappedLines(const QString& message, const QFont& font, int width) {
    QStringList lines;
    QString text = message;
    // QTextLayout does not break lines at '\n', only at the Unicode line separator. Swapping one
    // character for one keeps the text positions unchanged.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    // Prefers breaks between words but splits a word wider than the line, such as a long path.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Runs until there are four lines, one more than is shown: the fourth only proves that the
    // message was cut.
    while (lines.size() <= maxMessageLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The width has to be set before textStart and textLength are read, since this is what
        // fits text into the line.
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
    }
    layout.endLayout();
    if (lines.size() > maxMessageLines) {
        lines.resize(maxMessageLines);
        const QFontMetrics metrics(font);
        // The added ellipsis shows the cut even when the third line had room to spare; if the line
        // gets too wide, elidedText shortens it to fit.
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, width);
    }
    return lines;
}

}  // namespace

// The table is indexed by the enum's number, so its order must match LogLevel. It is built on the
// first call, so names keep the language of that moment, and the returned reference stays valid
// afterwards.
const LogLevelLook& logLevelLook(LogLevel level) {
    static const LogLevelLook looks[] = {
        {QCoreApplication::translate("qm::LogListModel", "调试"), QStringLiteral("bug"), QColor(0xFF757575)},
        {QCoreApplication::translate("qm::LogListModel", "信息"), QStringLiteral("info"), QColor(0xFF2196F3)},
        {QCoreApplication::translate("qm::LogListModel", "警告"), QStringLiteral("warning"),
         QColor(0xFFFF9800)},
        {QCoreApplication::translate("qm::LogListModel", "错误"), QStringLiteral("error"),
         QColor(0xFFF44336)},
    };
    return looks[static_cast<int>(level)];
}

QString logTimeOfDay(const LogEntry& entry) {
    return entry.timestamp().dateTime.toString(QStringLiteral("HH:mm:ss"));
}

void LogListModel::setEntries(LogSnapshot entries) {
    // The reset makes views drop their indexes and selection, which would otherwise point at rows
    // of the old snapshot.
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
}

int LogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _entries.size()) {
        return {};
    }
    const LogEntry& e = _entries[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return e.message();
        case Qt::AccessibleTextRole:
            // Read like the row looks: level, message, source and time.
            return logLevelLook(e.level()).name + QStringLiteral(": ") + e.message() + QStringLiteral(" [") +
                   e.source() + QStringLiteral("] ") + logTimeOfDay(e);
        case Qt::ToolTipRole:
            return plainToolTip(e.format());
        case EntryIndexRole:
            // The position in the current snapshot, which means nothing after the next setEntries.
            return index.row();
        default:
            return {};
    }
}

LogEntryDelegate::LogEntryDelegate(Style style, QObject* parent)
    : QStyledItemDelegate(parent), _style(style) {}

QPixmap LogEntryDelegate::_icon(LogLevel level, int size, qreal dpr) const {
    // Level 1 at 20 px on a screen with scale 2 gives "1/20/2". With the scale in the key, a
    // window moved to another screen gets a sharp pixmap of its own.
    const QString key = QStringLiteral("%1/%2/%3").arg(int(level)).arg(size).arg(dpr);
    auto it = _icons.constFind(key);
    if (it == _icons.constEnd()) {
        const LogLevelLook& look = logLevelLook(level);
        it = _icons.insert(key, Icons::pixmap(look.icon, look.color, size, dpr));
    }
    return *it;
}

int LogEntryDelegate::_messageHeight(const QString& message, const QFont& font, int width) const {
    // The font is not part of the key, so one delegate must measure its messages with one font.
    // Its fixed style sees to that as long as the view's font stays the same.
    const QPair<QString, int> key(message, width);
    auto it = _heights.constFind(key);
    if (it == _heights.constEnd()) {
        // Bounds the memory used: each new width adds another entry for every message measured.
        // Clearing is harmless to the iterator, which insert sets anew.
        if (_heights.size() > 4000) {
            _heights.clear();  // widths changed many times; start over
        }
        const int lines = int(wrappedLines(message, font, width).size());
        // Counts at least one line, so a message that yields none still takes up a row of text.
        it = _heights.insert(key, std::max(1, lines) * QFontMetrics(font).lineSpacing());
    }
    return *it;
}

// Geometry shared by paint and sizeHint.
namespace {
struct TileGeometry {
    static constexpr int padding = 12;
    static constexpr int iconSize = 20;
    static constexpr int gap = 12;
    static constexpr int timeWidth = 64;
};
struct SectionGeometry {
    static constexpr int padding = 14;
    static constexpr int tileSize = 48;
    static constexpr int gap = 16;
    static constexpr int timeWidth = 72;
};
}  // namespace

QSize LogEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString message = index.data(Qt::DisplayRole).toString();
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Rows fill the viewport, so its width is the one to wrap for; the option's rectangle serves
    // only when there is no view.
    const int width = view != nullptr ? view->viewport()->width() : option.rect.width();
    if (_style == Style::tile) {
        using G = TileGeometry;
        // Slightly narrower than what paint uses, so the painted text does not need more lines
        // than were measured. For a width of 400 this gives 400 - 8 - 24 - 20 - 24 - 64 - 12 =
        // 248, while paint gets 259. The floor of 80 keeps very narrow views from wrapping at zero
        // or less.
        const int textWidth = std::max(
            80, width - 2 * cardMargin - 2 * G::padding - G::iconSize - 2 * G::gap - G::timeWidth - 12);
        // Message, a gap of 4 and the small line with source and level, stacked just as paint
        // draws them.
        const int height = _messageHeight(message, titleFont(option.font, false), textWidth) + 4 +
                           QFontMetrics(smallFont(option.font)).lineSpacing();
        return {width, height + 2 * G::padding + 2 * cardMargin};
    }
    using G = SectionGeometry;
    // The same sum with this style's constants: a width of 400 gives 200 here and 220 in paint.
    // The card margin is subtracted although these rows have no card, which only adds to the
    // slack.
    const int textWidth =
        std::max(80, width - 2 * cardMargin - 2 * G::padding - G::tileSize - 2 * G::gap - G::timeWidth - 12);
    const int height = QFontMetrics(titleFont(option.font, true)).lineSpacing() + 2 +
                       _messageHeight(message, option.font, textWidth);
    // The icon tile sets the least height: 48 + 2 * 14 = 76, however short the message is.
    return {width, std::max(G::tileSize, height) + 2 * G::padding};
}

void LogEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The delegate needs the entry itself, not just its roles, so it works only directly on a
    // LogListModel; with a proxy model in between, nothing is drawn.
    const auto* model = qobject_cast<const LogListModel*>(index.model());
    if (model == nullptr) {
        return;
    }
    const LogEntry& entry = model->entry(index.row());
    const LogLevelLook& look = logLevelLook(entry.level());
    const ThemeColors& c = AppTheme::current().colors;
    // Taken from the device being painted on, so icons are rendered at its real pixel density.
    const qreal dpr = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    // Focus and selection look the same, so the current row stays marked when the view loses
    // focus.
    const bool focused =
        option.state.testFlag(QStyle::State_HasFocus) || option.state.testFlag(QStyle::State_Selected);
    // The painter is shared by all rows; restoring it at the end keeps fonts, pens and brushes
    // from leaking into the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (_style == Style::tile) {
        using G = TileGeometry;
        const QRect card = option.rect.adjusted(cardMargin, cardMargin, -cardMargin, -cardMargin);
        painter->setPen(focused ? QPen(c.primary, 1.5) : QPen(c.outlineVariant, 1));
        painter->setBrush(Qt::white);
        // Half a pixel inwards puts the 1 px outline on the middle of the pixels, which keeps it
        // crisp under antialiasing.
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QRect inner = card.adjusted(G::padding, G::padding, -G::padding, -G::padding);
        painter->drawPixmap(inner.left(), inner.top() + 1, _icon(entry.level(), G::iconSize, dpr));
        const QFont small = smallFont(option.font);
        const QFontMetrics smallMetrics(small);
        const QRect timeRect(inner.right() - G::timeWidth, inner.top(), G::timeWidth, smallMetrics.height());
        painter->setFont(small);
        painter->setPen(c.onSurfaceVariant);
        painter->drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter, logTimeOfDay(entry));
        const int textLeft = inner.left() + G::iconSize + G::gap;
        // The message ends one gap before the time column, so the two cannot overlap unless the
        // floor of 80 takes effect.
        const int textWidth = std::max(80, timeRect.left() - G::gap - textLeft);
        const QFont title = titleFont(option.font, false);
        const QFontMetrics titleMetrics(title);
        painter->setFont(title);
        painter->setPen(c.onSurface);
        int y = inner.top();
        for (const QString& line : wrappedLines(entry.message(), title, textWidth)) {
            painter->drawText(QRect(textLeft, y, textWidth, titleMetrics.lineSpacing()),
                              Qt::AlignLeft | Qt::AlignVCenter, line);
            // After the loop y lies just below the last line drawn, so the source line follows the
            // text whether it took one line or three.
            y += titleMetrics.lineSpacing();
        }
        painter->setFont(small);
        painter->setPen(c.onSurfaceVariant);
        painter->drawText(
            QRect(textLeft, y + 4, textWidth, smallMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("[") + entry.source() + QStringLiteral("] ") + logLevelLabel(entry.level()));
    } else {
        using G = SectionGeometry;
        const QRect row = option.rect;
        if (focused) {
            QColor tint = c.primaryContainer;
            tint.setAlphaF(0.5);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint);
            painter->drawRoundedRect(QRectF(row).adjusted(2, 2, -2, -2), 10, 10);
        }
        const QRect inner = row.adjusted(G::padding, G::padding, -G::padding, -G::padding);
        // Centred in height, so the icon stays in the middle when a long message makes the row
        // taller.
        const QRect tile(inner.left(), inner.top() + (inner.height() - G::tileSize) / 2, G::tileSize,
                         G::tileSize);
        QColor tint = look.color;
        tint.setAlphaF(0.12);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(tile, 12, 12);
        // Half of the 24 px icon is taken off the tile's centre to get its top left corner.
        painter->drawPixmap(tile.center().x() - 12, tile.center().y() - 12, _icon(entry.level(), 24, dpr));
        const QRect timeRect(inner.right() - G::timeWidth, inner.top(), G::timeWidth, inner.height());
        painter->setFont(option.font);
        painter->setPen(c.onSurfaceVariant);
        painter->drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter, logTimeOfDay(entry));
        const int textLeft = tile.right() + G::gap;
        const int textWidth = std::max(80, timeRect.left() - G::gap - textLeft);
        const QFont title = titleFont(option.font, true);
        const QFontMetrics titleMetrics(title);
        const int messageHeight = _messageHeight(entry.message(), option.font, textWidth);
        // Centres level name, gap and message as one block. With line spacings of 17 and 15 in an
        // inner height of 48, it starts (48 - 17 - 2 - 15) / 2 = 7 px down.
        int y = inner.top() + (inner.height() - titleMetrics.lineSpacing() - 2 - messageHeight) / 2;
        painter->setFont(title);
        painter->setPen(c.onSurface);
        painter->drawText(QRect(textLeft, y, textWidth, titleMetrics.lineSpacing()),
                          Qt::AlignLeft | Qt::AlignVCenter, look.name);
        y += titleMetrics.lineSpacing() + 2;
        painter->setFont(option.font);
        painter->setPen(c.onSurfaceVariant);
        const QFontMetrics metrics(option.font);
        for (const QString& line : wrappedLines(entry.message(), option.font, textWidth)) {
            painter->drawText(QRect(textLeft, y, textWidth, metrics.lineSpacing()),
                              Qt::AlignLeft | Qt::AlignVCenter, line);
            y += metrics.lineSpacing();
        }
        // The line separates neighbouring rows, so the last row has none.
        if (index.row() + 1 < model->rowCount()) {
            painter->setPen(QPen(c.outlineVariant, 1));
            painter->drawLine(row.left() + G::padding, row.bottom(), row.right() - G::padding, row.bottom());
        }
    }
    painter->restore();
}

}  // namespace qm
