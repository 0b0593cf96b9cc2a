/*
 * Turns short SVG fragments from a built-in table into pixmaps and icons of a wanted colour and
 * size. A name selects a fragment, which pixmap() wraps in a complete SVG document carrying the
 * stroke settings, then renders at the device's pixel density. icon() calls it twice, for the
 * normal and the disabled state. The table is the only shared state; pictures are not cached, so
 * each call parses and draws anew. The colour is baked into the result, and a caller that wants
 * another one has to ask again.
 */
#include "ui/widgets/Icons.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace qm {

namespace {

// Stroke paths on a 24x24 grid, drawn with round caps and joins.
const QHash<QString, QString>& paths() {
    // Built once, on the first call, and constant afterwards. Entries hold only shapes; colour,
    // stroke width and the absence of a fill come from the wrapper in pixmap(). In "lock" the
    // shackle starts at (8, 10.5), rises to 7.5, arcs over to (16, 7.5) and comes down 3 to meet
    // the body's top edge at 10.5; in "lock_open" the arc ends at (15.7, 6) and hangs free. A line
    // of length 0.1, as in "info", shows as a dot because of the round caps. Strokes reach 0.95
    // beyond their path, so shapes need that distance from the grid's edge.
    static const QHash<QString, QString> table = {
        {QStringLiteral("lock"),
         QStringLiteral("<rect x='4.5' y='10.5' width='15' height='10.5' rx='3'/>"
                        "<path d='M8 10.5V7.5a4 4 0 0 1 8 0v3'/><path d='M12 15v2.5'/>")},
        {QStringLiteral("lock_open"),
         QStringLiteral("<rect x='4.5' y='10.5' width='15' height='10.5' rx='3'/>"
                        "<path d='M8 10.5V7.5a4 4 0 0 1 7.7-1.5'/><path d='M12 15v2.5'/>")},
        {QStringLiteral("password"),
         QStringLiteral("<rect x='2.5' y='7' width='19' height='10' rx='3'/>"
                        "<path d='M7 10.5v3M5.6 11.3l2.8 1.4M5.6 12.7l2.8-1.4'/>"
                        "<path d='M12 10.5v3M10.6 11.3l2.8 1.4M10.6 12.7l2.8-1.4'/><path d='M16 13.5h3'/>")},
        {QStringLiteral("phone_lock"),
         QStringLiteral("<rect x='5.5' y='2.5' width='13' height='19' rx='3'/><path d='M10.5 18.5h3'/>"
                        "<rect x='9' y='10' width='6' height='4.5' rx='1'/><path d='M10.3 10V8.8a1.7 1.7 0 0 "
                        "1 3.4 0V10'/>")},
        {QStringLiteral("history"),
         QStringLiteral(
             "<path d='M3.5 12a8.5 8.5 0 1 0 2.5-6'/><path d='M3.5 4v4.5H8'/><path d='M12 8v4.5l3 2'/>")},
        {QStringLiteral("sync"),
         QStringLiteral("<path d='M19.5 9A8 8 0 0 0 5.2 7.5'/><path d='M4.5 15a8 8 0 0 0 14.3 1.5'/>"
                        "<path d='M5 3.5v4h4'/><path d='M19 20.5v-4h-4'/>")},
        {QStringLiteral("settings"),
         QStringLiteral(
             "<circle cx='12' cy='12' r='3'/>"
             "<path d='M12 2.8l2 .3.6 2.3 1.6.9 2.3-.7 1.4 1.5-.7 2.3.9 1.6 2.3.6.3 2-.3 2-2.3.6-.9 1.6.7 "
             "2.3-1.4 1.5-2.3-.7-1.6.9-.6 2.3-2 .3-2-.3-.6-2.3-1.6-.9-2.3.7-1.4-1.5.7-2.3-.9-1.6-2.3-.6-.3-2 "
             ".3-2 2.3-.6.9-1.6-.7-2.3 1.4-1.5 2.3.7 1.6-.9.6-2.3z'/>")},
        {QStringLiteral("chevron_left"), QStringLiteral("<path d='M14.5 6l-6 6 6 6'/>")},
        {QStringLiteral("chevron_right"), QStringLiteral("<path d='M9.5 6l6 6-6 6'/>")},
        {QStringLiteral("arrow_back"),
         QStringLiteral("<path d='M19.5 12h-15'/><path d='M10.5 6l-6 6 6 6'/>")},
        {QStringLiteral("eye"),
         QStringLiteral(
             "<path d='M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z'/><circle cx='12' cy='12' r='3'/>")},
        {QStringLiteral("eye_off"),
         QStringLiteral("<path d='M2 12s3.6-7 10-7c2 0 3.7.7 5.1 1.6M22 12s-3.6 7-10 7c-2 0-3.7-.7-5.1-1.6'/>"
                        "<path d='M9.9 14.1a3 3 0 0 1 4.2-4.2'/><path d='M3 3l18 18'/>")},
        {QStringLiteral("shield"),
         QStringLiteral("<path d='M12 2.5l7.5 3v6c0 4.8-3.2 8.5-7.5 10-4.3-1.5-7.5-5.2-7.5-10v-6z'/>"
                        "<path d='M8.5 12l2.5 2.5 4.5-5'/>")},
        {QStringLiteral("error"),
         QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M12 7.5v5.5'/><path d='M12 16.5v.1'/>")},
        {QStringLiteral("info"),
         QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M12 11v5.5'/><path d='M12 7.5v.1'/>")},
        {QStringLiteral("warning"),
         QStringLiteral("<path d='M12 3.5l9.5 16.5h-19z'/><path d='M12 10v4.5'/><path d='M12 17.5v.1'/>")},
        {QStringLiteral("check_circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M8 12.3l2.7 2.7 5.3-5.5'/>")},
        {QStringLiteral("fingerprint"),
         QStringLiteral(
             "<path d='M6.5 6.5a7.5 7.5 0 0 1 13 5v1.5'/><path d='M4.5 10.5a7.5 7.5 0 0 0-.2 2.5'/>"
             "<path d='M8.5 18.5c.6-1.6 1-3.4 1-5.5a2.5 2.5 0 0 1 5 0c0 2.7-.5 5.2-1.5 7.5'/>"
             "<path d='M12 13c0 3.2-.7 6-2 8.5'/><path d='M17.5 16.5c-.2 1.5-.6 2.9-1.1 4'/>")},
        // Authenticator page and add dialog.
        {QStringLiteral("add"), QStringLiteral("<path d='M12 5v14M5 12h14'/>")},
        {QStringLiteral("close"), QStringLiteral("<path d='M6 6l12 12M18 6L6 18'/>")},
        {QStringLiteral("copy"), QStringLiteral("<rect x='8.5' y='8.5' width='12' height='12' rx='2.5'/>"
                                                "<path d='M15.5 8.5V6a2.5 2.5 0 0 0-2.5-2.5H6A2.5 2.5 0 0 0 "
                                                "3.5 6v7A2.5 2.5 0 0 0 6 15.5h2.5'/>")},
        {QStringLiteral("delete"),
         QStringLiteral("<path d='M4 6.5h16'/><path d='M9.5 6.5V4.5h5v2'/>"
                        "<path d='M6 6.5l1 13a1.5 1.5 0 0 0 1.5 1.5h7a1.5 1.5 0 0 0 1.5-1.5l1-13'/>"
                        "<path d='M10 11v6M14 11v6'/>")},
        {QStringLiteral("edit"),
         QStringLiteral("<path d='M4 20h4L19 9a2.8 2.8 0 0 0-4-4L4 16z'/><path d='M13.5 6.5l4 4'/>")},
        {QStringLiteral("link"),
         QStringLiteral("<path d='M10 14a4 4 0 0 0 5.7 0l3.3-3.3a4 4 0 0 0-5.7-5.7L12 6.3'/>"
                        "<path d='M14 10a4 4 0 0 0-5.7 0L5 13.3a4 4 0 0 0 5.7 5.7L12 17.7'/>")},
        {QStringLiteral("upload"),
         QStringLiteral("<path d='M12 15.5V4'/><path d='M7.5 8.5L12 4l4.5 4.5'/>"
                        "<path d='M4 15v3a2.5 2.5 0 0 0 2.5 2.5h11A2.5 2.5 0 0 0 20 18v-3'/>")},
        {QStringLiteral("paste"),
         QStringLiteral("<rect x='5' y='4.5' width='14' height='16.5' rx='2.5'/>"
                        "<rect x='9' y='2.5' width='6' height='4' rx='1.2'/><path d='M9 12h6M9 16h4'/>")},
        {QStringLiteral("qr_code"),
         QStringLiteral("<rect x='3.5' y='3.5' width='7' height='7' rx='1'/><rect x='13.5' y='3.5' width='7' "
                        "height='7' rx='1'/><rect x='3.5' y='13.5' width='7' height='7' rx='1'/>"
                        "<path d='M14 14h2.5v2.5H14zM18 18h2.5v2.5H18zM14 19.5v1M20.5 14v1.5'/>")},
        {QStringLiteral("qr_scanner"),
         QStringLiteral(
             "<path d='M3.5 8V5.5a2 2 0 0 1 2-2H8M16 3.5h2.5a2 2 0 0 1 2 2V8M20.5 16v2.5a2 2 0 0 1-2 "
             "2H16M8 20.5H5.5a2 2 0 0 1-2-2V16'/><path d='M7 12h10'/>")},
        {QStringLiteral("business"),
         QStringLiteral("<path d='M3.5 20.5h17'/><rect x='5' y='4' width='9' height='16.5' rx='1'/>"
                        "<path d='M14 9.5h4a1 1 0 0 1 1 1v10'/><path d='M8 8h3M8 12h3M8 16h3'/>")},
        {QStringLiteral("person"),
         QStringLiteral("<circle cx='12' cy='8' r='4'/><path d='M4.5 20.5a7.5 7.5 0 0 1 15 0'/>")},
        {QStringLiteral("key"),
         QStringLiteral(
             "<circle cx='8' cy='14' r='4.5'/><path d='M11.2 10.8L20 2M16.5 5.5l2.5 2.5M14 8l2 2'/>")},
        {QStringLiteral("timer"),
         QStringLiteral(
             "<circle cx='12' cy='13.5' r='7.5'/><path d='M12 9.5v4l2.5 2'/><path d='M9.5 2.5h5'/>")},
        {QStringLiteral("numbers"),
         QStringLiteral("<path d='M9.5 3.5l-2 17M16.5 3.5l-2 17M4.5 8.5h16M3.5 15.5h16'/>")},
    };
    return table;
}

}  // namespace

bool Icons::has(const QString& name) {
    // Names are matched whole and case-sensitively.
    return paths().contains(name);
}

// Draws the named icon into a transparent square of size logical pixels. An unknown name is no
// error: its fragment is empty, so the result is a fully transparent pixmap of the usual size.
// Callers that must tell the difference ask has() first.
QPixmap Icons::pixmap(const QString& name, const QColor& color, int size, qreal dpr) {
    // Zero or a negative ratio means that the caller leaves the choice to the application; without
    // an application object it is 1.
    if (dpr <= 0) {
        dpr = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    }
    // The two-argument arg() fills both places in one pass, so a percent sign within a fragment
    // would not be taken for a placeholder. HexRgb writes the colour as #rrggbb and drops its
    // alpha, which the painter's opacity brings back below.
    const QString svg =
        QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='%1' "
            "stroke-width='1.9' stroke-linecap='round' stroke-linejoin='round'>%2</svg>")
            .arg(color.name(QColor::HexRgb), paths().value(name));
    // Size 20 at a ratio of 1.5 gives 30 x 30 device pixels. A fractional product is rounded for
    // the pixmap, so 18 at 1.25 makes 22.5 into 23.
    QPixmap pixmap(QSize(size, size) * dpr);
    // A new pixmap has undefined contents, and the icon covers only part of it.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(color.alphaF());
    // The target is in device pixels, because the pixmap still has a ratio of 1 here. The 24-unit
    // grid is scaled to fill it: at 30 pixels one unit is 1.25 pixels.
    renderer.render(&painter, QRectF(0, 0, size * dpr, size * dpr));
    // Ended explicitly, since the pixmap must not be changed while a painter is active on it.
    painter.end();
    // Set only after drawing. Set earlier, it would make the painter count in logical pixels and
    // the target rectangle would be too large by the ratio. From here on a 30-pixel picture at 1.5
    // counts as 20 wide in layouts.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// Supplies a picture of its own for the disabled state; with the normal one alone, Qt would derive
// a disabled look through the style.
QIcon Icons::icon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size), QIcon::Normal);
    QColor disabled = color;
    // Replaces the colour's alpha instead of scaling it, so opaque and half-transparent colours
    // both end at 0.4. The hue stays the same, and pixmap() turns the alpha into painter opacity.
    disabled.setAlphaF(0.4);
    icon.addPixmap(pixmap(name, disabled, size), QIcon::Disabled);
    return icon;
}

}  // namespace qm
