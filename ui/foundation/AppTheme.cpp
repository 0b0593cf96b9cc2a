/*
 * Derives a light theme from a seed colour and installs it in the application. The primary colours
 * come from tone(), which searches for the shade of a given perceived lightness; the others are
 * fixed values. The finished colours are then substituted into a style sheet template. One shared
 * theme object lies behind current() and apply(): it starts as the default light theme and is
 * replaced as a whole, so code that reads colours through current() sees the latest one.
 */
#include "ui/foundation/AppTheme.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cmath>

namespace qm {

namespace {

// Turns one sRGB channel (0..1) into linear light; luminance may only be summed from linear
// values.
double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// CIE L* of a colour (0..100).
double lstar(const QColor& c) {
    const double y = 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    // The two pieces meet at 8: there y is 216/24389, whose cube root is 6/29, and 116 * 6/29 - 16
    // = 8. White has y = 1 and gives 100, black gives 0.
    return y <= 216.0 / 24389.0 ? y * 24389.0 / 27.0 : 116.0 * std::cbrt(y) - 16.0;
}

// Opaque colours become "#rrggbb"; others become rgba() with a fractional alpha of three decimals,
// for example 0.400.
QString css(const QColor& c) {
    if (c.alpha() == 255) {
        return c.name(QColor::HexRgb);
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

ThemeData& currentTheme() {
    // Built on first use, so current() works before any apply(). light() must not call current(),
    // or this initialisation would re-enter itself.
    static ThemeData theme = AppTheme::light(QColor::fromRgba(AppTheme::defaultSeed));
    return theme;
}

// assets/style/theme.qss, read once.
const QString& styleTemplate() {
    // The result is kept for the life of the process; if the resource cannot be opened, an empty
    // text is kept just the same.
    static const QString text = [] {
        QFile file(QStringLiteral(":/qm/ui/style/theme.qss"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

QString buildStyleSheet(const ThemeColors& c) {
    QString s = styleTemplate();
    // Order matters, because replacement is plain text search: a name must come before any shorter
    // name it starts with. If "@primary" came first, "@primaryContainer" would turn into a colour
    // followed by "Container". Put new names in accordingly.
    const QList<QPair<QString, QColor>> vars = {
        {QStringLiteral("@primaryContainerSoft"), withAlpha(c.primaryContainer, 0.55)},
        {QStringLiteral("@secondaryContainer"), c.secondaryContainer},
        {QStringLiteral("@onSecondaryContainer"), c.onSecondaryContainer},
        {QStringLiteral("@onErrorContainer"), c.onErrorContainer},
        {QStringLiteral("@warningTint"), withAlpha(c.warning, 0.12)},
        {QStringLiteral("@warningFaded"), withAlpha(c.warning, 0.4)},
        {QStringLiteral("@warning"), c.warning},
        {QStringLiteral("@success"), c.success},
        {QStringLiteral("@primaryContainer"), c.primaryContainer},
        {QStringLiteral("@primaryHover"), AppTheme::tone(c.primary, lstar(c.primary) + 6)},
        {QStringLiteral("@primaryDisabled"), withAlpha(c.primary, 0.45)},
        {QStringLiteral("@onPrimaryContainer"), c.onPrimaryContainer},
        {QStringLiteral("@onPrimary"), c.onPrimary},
        {QStringLiteral("@primary"), c.primary},
        {QStringLiteral("@onSurfaceVariant"), c.onSurfaceVariant},
        {QStringLiteral("@onSurface"), c.onSurface},
        {QStringLiteral("@surfaceContainerHigh"), c.surfaceContainerHigh},
        {QStringLiteral("@surfaceContainer"), c.surfaceContainer},
        {QStringLiteral("@surface"), c.surface},
        {QStringLiteral("@outlineVariant"), c.outlineVariant},
        {QStringLiteral("@outline"), c.outline},
        {QStringLiteral("@errorContainer"), c.errorContainer},
        {QStringLiteral("@error"), c.error},
    };
    for (const auto& [name, colour] : vars) {
        s.replace(name, css(colour));
    }
    return s;
}

}  // namespace

// Keeps the seed's hue and saturation and bisects the HSL lightness until the colour's L* reaches
// the target. This works because L* grows with lightness when the other two are fixed. The clamp
// catches requests beyond the scale, such as the hover shade of a very pale primary: 97 + 6
// becomes 100.
QColor AppTheme::tone(const QColor& seed, double target) {
    target = std::clamp(target, 0.0, 100.0);
    const QColor hsl = seed.toHsl();
    // Greys have no hue and report -1, which fromHslF() would reject; with zero saturation any hue
    // gives the same grey.
    const double hue = std::max(0.0, double(hsl.hslHueF()));
    // Keep tones readable: very pale or very dark tones carry less saturation.
    const double saturation = std::clamp(double(hsl.hslSaturationF()), 0.0, 1.0);
    double lo = 0.0;
    double hi = 1.0;
    // The first guess is 0.5, and each round halves the range, so 30 rounds leave about one
    // billionth, far finer than a colour channel.
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        if (lstar(QColor::fromHslF(hue, saturation, mid)) < target) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return QColor::fromHslF(hue, saturation, (lo + hi) / 2).toRgb();
}

ThemeData AppTheme::light(const QColor& seed) {
    ThemeData theme;
    theme.seed = seed;
    ThemeColors& c = theme.colors;
    // Tones are L* values: 40 is dark enough to carry white text, while the container at 90 is
    // pale and takes text at 10.
    c.primary = tone(seed, 40);
    c.onPrimary = QColor(Qt::white);
    c.primaryContainer = tone(seed, 90);
    c.onPrimaryContainer = tone(seed, 10);
    c.primaryFixedDim = tone(seed, 80);
    c.secondary = QColor(0xFF566375);
    c.onSecondary = QColor(Qt::white);
    c.secondaryContainer = QColor(0xFFDCE5F2);
    c.onSecondaryContainer = QColor(0xFF131C29);
    c.tertiary = QColor(0xFF7A5BA6);
    c.tertiaryContainer = QColor(0xFFF0E3FF);
    c.rose = QColor(0xFFB0567A);
    c.roseContainer = QColor(0xFFFFE1EC);
    c.surface = QColor(0xFFFCFCFF);
    c.surfaceContainer = QColor(0xFFF3F5FA);
    c.surfaceContainerHigh = QColor(0xFFE9ECF3);
    c.onSurface = QColor(0xFF1A1C21);
    c.onSurfaceVariant = QColor(0xFF5B616D);
    c.outline = QColor(0xFF8B919C);
    c.outlineVariant = QColor(0xFFD5DAE3);
    c.error = QColor(0xFFBA1A1A);
    c.errorContainer = QColor(0xFFFFDAD6);
    c.onErrorContainer = QColor(0xFF410002);
    c.success = QColor(0xFF2E7D32);
    // Deep enough for white text on it and for text on the surfaces (4.5:1).
    c.warning = QColor(0xFFB35000);
    c.accent = QColor(0xFF004878);
    // Needs every colour the template uses, so it comes after the assignments above.
    theme.styleSheet = buildStyleSheet(c);
    theme.font = QFont();
    theme.font.setFamilies(fontFamilies());
    theme.font.setPixelSize(14);
    return theme;
}

// In order of preference: a character missing from one family is looked up in the next.
QStringList AppTheme::fontFamilies() {
    return {QStringLiteral("Roboto"),           QStringLiteral("Noto Sans"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei UI"),
            QStringLiteral("PingFang SC"),      QStringLiteral("DejaVu Sans")};
}

void AppTheme::repolish(QWidget* widget) {
    // Rules may select on an ancestor's property: its descendants are styled again too.
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
    widgets.prepend(widget);
    for (QWidget* w : widgets) {
        // Style sheet rules that select on a property are not evaluated again when it changes;
        // unpolishing and polishing forces that.
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
}

const ThemeData& AppTheme::current() {
    return currentTheme();
}

void AppTheme::apply(const ThemeData& theme) {
    // Stored before the application check, so current() returns the new theme even without a
    // QApplication.
    currentTheme() = theme;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return;
    }
    // Skips creating a new style when Fusion is already in use.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    const ThemeColors& c = theme.colors;
    QPalette palette;
    palette.setColor(QPalette::Window, c.surface);
    palette.setColor(QPalette::WindowText, c.onSurface);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, c.surfaceContainer);
    palette.setColor(QPalette::Text, c.onSurface);
    palette.setColor(QPalette::PlaceholderText, c.outline);
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::ButtonText, c.primary);
    palette.setColor(QPalette::Highlight, c.primary);
    palette.setColor(QPalette::HighlightedText, c.onPrimary);
    palette.setColor(QPalette::Link, c.primary);
    palette.setColor(QPalette::ToolTipBase, c.onSurface);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    QApplication::setPalette(palette);
    QApplication::setFont(theme.font);
    app->setStyleSheet(theme.styleSheet);
}

}  // namespace qm
