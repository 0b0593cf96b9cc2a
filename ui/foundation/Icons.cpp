/*
 * Draws tinted icons from SVG resources. pixmap takes the cached text, puts the colour in place of
 * currentColor and renders it; icon calls it twice, for the normal and the disabled state. bind
 * attaches an IconBinding to a button, which builds the icon again when a style or palette change
 * brings a different colour.
 */
#include "ui/foundation/Icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace qm {

namespace {

// The icons are files in the resources (assets/icons/<name>.svg): stroke
// paths on a 24x24 grid drawn in "currentColor", the colour asked for.
QString iconPath(const QString& name) {
    return QStringLiteral(":/qm/ui/icons/%1.svg").arg(name);
}

// Each icon's text, read once.
QString svgText(const QString& name) {
    // A file that can't be opened is stored as an empty string, so it isn't tried again.
    static QHash<QString, QString> texts;
    auto found = texts.find(name);
    if (found == texts.end()) {
        QFile file(iconPath(name));
        found = texts.insert(name,
                             file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    }
    return *found;
}

}  // namespace

bool Icons::has(const QString& name) {
    return QFile::exists(iconPath(name));
}

QPixmap Icons::pixmap(const QString& name, const QColor& color, int size, qreal dpr) {
    if (dpr <= 0) {
        dpr = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    }
    QString svg = svgText(name);
    // HexRgb drops the alpha, which setOpacity below brings back. The replacement works on a copy,
    // so the cached text keeps its currentColor.
    svg.replace(QLatin1String("currentColor"), color.name(QColor::HexRgb));
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.fill(Qt::transparent);
    if (!svg.isEmpty()) {  // an unknown name draws nothing
        QSvgRenderer renderer(svg.toUtf8());
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(color.alphaF());
        // Size 24 at ratio 2 gives a pixmap of 48x48 pixels, filled by a 48x48 rectangle. The
        // ratio is set only after painting, because the painter would otherwise scale by it a
        // second time.
        renderer.render(&painter, QRectF(0, 0, size * dpr, size * dpr));
    }
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QIcon Icons::icon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size), QIcon::Normal);
    QColor disabled = color;
    // Replaces the colour's own alpha, it doesn't scale it.
    disabled.setAlphaF(0.4);
    icon.addPixmap(pixmap(name, disabled, size), QIcon::Disabled);
    return icon;
}

namespace {

// Re-tints its button's icon whenever the button is re-styled.
class IconBinding : public QObject {
public:
    IconBinding(QAbstractButton* button, QString name, std::function<QColor()> color, int size)
        : QObject(button), _button(button), _name(std::move(name)), _color(std::move(color)), _size(size) {
        button->installEventFilter(this);
        _apply();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
            _apply();
        }
        return false;
    }

private:
    void _apply() {
        const QColor color = _color();
        // Skips the rebuild when the colour is unchanged. _applied starts out invalid, so the
        // first valid colour gets through.
        if (color != _applied) {
            _applied = color;
            _button->setIcon(Icons::icon(_name, color, _size));
        }
    }

    QAbstractButton* _button;
    QString _name;
    std::function<QColor()> _color;
    int _size;
    QColor _applied;
};

}  // namespace

void Icons::bind(QAbstractButton* button, const QString& name, std::function<QColor()> color, int size) {
    for (QObject* child : button->children()) {
        if (auto* old = dynamic_cast<IconBinding*>(child)) {
            delete old;
        }
    }
    // The button owns the binding as its child.
    new IconBinding(button, name, std::move(color), size);
}

}  // namespace qm
