#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace qm {

// Colours of the light theme. Primary colours follow the seed; the rest is a
// fixed pastel palette so a new seed never makes text unreadable.
struct ThemeColors {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor primaryFixedDim;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor tertiaryContainer;
    QColor rose;
    QColor roseContainer;
    QColor surface;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor error;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor success;
    QColor warning;
    QColor accent;  // the dark blue of selected navigation items
};

struct ThemeData {
    QColor seed;
    ThemeColors colors;
    QString styleSheet;
    QFont font;
};

class AppTheme {
public:
    static constexpr QRgb defaultSeed = 0xFF3979B7;

    // Light theme generated from one seed colour (pure).
    static ThemeData light(const QColor& seed);

    // Colour of the given tone (0 black .. 100 white, perceptual lightness L*)
    // in the hue and saturation of the seed.
    static QColor tone(const QColor& seed, double tone);

    // The theme currently applied to the application.
    static const ThemeData& current();
    // Applies Fusion, the palette, the font and the style sheet to the whole application.
    static void apply(const ThemeData& theme);
    // Applies the style sheet's rules again to the widget and everything in it
    // after a property they select on changed.
    static void repolish(QWidget* widget);
    // Font families tried in order; CJK text falls back to Noto Sans CJK SC.
    static QStringList fontFamilies();
};

}  // namespace qm
