/*
 * Shortens card titles to a pixel width and builds their tooltip, which has no line break when the
 * second line is empty.
 */
#include "ui/widgets/CardText.h"

#include <QFontMetrics>

#include "ui/foundation/PlainText.h"

namespace qm {

QString cardTitle(const QFontMetrics& metrics, const QString& title, int width) {
    return metrics.elidedText(title, Qt::ElideMiddle, width);
}

QString cardToolTip(const QString& title, const QString& second) {
    return plainToolTip(second.isEmpty() ? title : title + QLatin1Char('\n') + second);
}

}  // namespace qm
