/*
 * Checks that text is readable in the default theme and in the themes built from the offered seed
 * colours. Text and background colours come from three sources: the rules parsed out of the style
 * sheet, a table of colours used in code, and the pixels of a painted menu. They all end in
 * contrast(), whose result is held against minimumRatio. The first two tests just compute with
 * colours; the last one applies themes to the running application.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

#include "core/settings/AppSettings.h"
#include "ui/foundation/AppTheme.h"
#include "ui/widgets/ActionMenu.h"

namespace qm::test {
namespace {

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor& colour) {
    // Turns an sRGB channel from 0 to 1 into linear light, with a straight line near black and a
    // power curve above it. The weights below add up to 1, so white gives 1 and black gives 0.
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The order of the arguments does not matter, as the lighter colour goes on top. Results run from
// 1 for equal colours to 21 for white and black: (1 + 0.05) / (0 + 0.05). Alpha is ignored, so a
// translucent colour has to go through over() first.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent colour as it shows over the opaque one below.
QColor over(const QColor& top, const QColor& below) {
    // Mixes channel by channel; white at alpha 0.5 over black gives 0.5 in each. The result is
    // opaque.
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a),
                            top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

// Normal-size text needs 4.5:1.
constexpr double minimumRatio = 4.5;

// The default seed is added by hand, so it is covered whether or not the offered list contains it.
QList<QColor> offeredSeeds() {
    QList<QColor> seeds{QColor::fromRgba(AppTheme::defaultSeed)};
    for (quint32 argb : AppSettings::availableThemeColors()) {
        seeds << QColor::fromRgba(argb);
    }
    return seeds;
}

// Reads rgba(...) itself and leaves other notations, such as #rrggbb or names, to QColor. Text
// that QColor does not know gives an invalid colour, which callers must check.
QColor parsedColour(const QString& value) {
    static const QRegularExpression rgba(
        QStringLiteral(R"(rgba\(\s*(\d+),\s*(\d+),\s*(\d+),\s*([\d.]+)\s*\))"));
    if (const auto m = rgba.match(value); m.hasMatch()) {
        QColor c(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const double alpha = m.captured(4).toDouble();
        // Accepts alpha as a fraction or as a byte: 0.5 stays 0.5, while 128 becomes 128 / 255,
        // about 0.5. Exactly 1 is taken as fully opaque.
        c.setAlphaF(alpha > 1 ? alpha / 255 : alpha);
        return c;
    }
    return QColor(value.trimmed());
}

// Every rule of the style sheet that colours text, against its own
// background, or, where it has none, against each surface it is drawn on.
// Disabled states are left out (WCAG exempts inactive controls).
TEST(ThemeContrastTest, StyleSheetTextMeetsTheRatioInEveryOfferedTheme) {
    static const QRegularExpression rule(QStringLiteral(R"(([^{}]+)\{([^{}]*)\})"));
    // The name pattern includes the hyphen, so "selection-color" is matched whole and is not
    // mistaken for "color".
    static const QRegularExpression declaration(QStringLiteral(R"(([a-z-]+)\s*:\s*([^;]+))"));
    for (const QColor& seed : offeredSeeds()) {
        const ThemeData theme = AppTheme::light(seed);
        const ThemeColors& c = theme.colors;
        const QList<QColor> surfaces{Qt::white, c.surface, c.surfaceContainer};
        for (auto it = rule.globalMatch(theme.styleSheet); it.hasNext();) {
            const auto m = it.next();
            const QString selector = m.captured(1).trimmed();
            // The selector is the whole list before the brace, so a rule is skipped entirely if
            // any part of its list names :disabled.
            if (selector.contains(QStringLiteral(":disabled"))) {
                continue;
            }
            QHash<QString, QString> values;
            for (auto d = declaration.globalMatch(m.captured(2)); d.hasNext();) {
                const auto dm = d.next();
                // A later declaration of the same property replaces the earlier one, as it does in
                // a style sheet.
                values.insert(dm.captured(1), dm.captured(2).trimmed());
            }
            for (const auto& [fgKey, bgKey] :
                 {std::pair{QStringLiteral("color"), QStringLiteral("background")},
                  std::pair{QStringLiteral("selection-color"),
                            QStringLiteral("selection-background-color")}}) {
                if (!values.contains(fgKey)) {
                    continue;
                }
                const QColor fg = parsedColour(values.value(fgKey));
                ASSERT_TRUE(fg.isValid()) << selector.toStdString();
                const QColor bg = values.contains(bgKey) ? parsedColour(values.value(bgKey)) : QColor();
                // An opaque background is the one thing behind the text, so it is checked alone. A
                // missing or translucent one lets the surface show, so the three surfaces are
                // tried. With "transparent", for example, over() returns the surface itself.
                const QList<QColor> below = bg.isValid() && bg.alpha() == 255 ? QList<QColor>{bg} : surfaces;
                for (const QColor& surface : below) {
                    const QColor shown = bg.isValid() ? over(bg, surface) : surface;
                    EXPECT_GE(contrast(fg, shown), minimumRatio)
                        << seed.name().toStdString() << " " << selector.toStdString() << " "
                        << fg.name().toStdString() << " on " << shown.name().toStdString();
                }
            }
        }
    }
}

// Text colours set in code rather than in the style sheet, on the surfaces
// they are drawn on.
TEST(ThemeContrastTest, PaletteAndCodeColoursMeetTheRatio) {
    for (const QColor& seed : offeredSeeds()) {
        const ThemeColors c = AppTheme::light(seed).colors;
        // One row for each use of a colour that code sets directly. Colours are compared without
        // regard to alpha, so both must be opaque.
        const struct {
            const char* name;
            QColor text;
            QColor background;
        } pairs[] = {
            {"text on a field", c.onSurface, Qt::white},
            {"hint on a field", c.onSurfaceVariant, Qt::white},
            {"muted on the surface", c.onSurfaceVariant, c.surfaceContainer},
            {"primary text on white", c.primary, Qt::white},
            {"on primary", c.onPrimary, c.primary},
            {"on primary container", c.onPrimaryContainer, c.primaryContainer},
            {"error on white", c.error, Qt::white},
            {"error on its container", c.error, c.errorContainer},
            {"error in a highlighted menu item", c.error, c.primaryContainer},
            {"warning button, hint notice", Qt::white, c.warning},
            {"warning text on the dialog", c.warning, c.surface},
            {"success notice", Qt::white, c.success},
            {"success text on white", c.success, Qt::white},
            {"tooltip", Qt::white, c.onSurface},
        };
        for (const auto& p : pairs) {
            EXPECT_GE(contrast(p.text, p.background), minimumRatio)
                << seed.name().toStdString() << " " << p.name << " " << p.text.name().toStdString() << " on "
                << p.background.name().toStdString();
        }
    }
}

// The text of a highlighted menu item as painted: its strongest pixel
// against the item's most frequent colour.
double paintedItemContrast(QMenu* menu, QAction* action) {
    const QRect item = menu->actionGeometry(action);
    // Cuts a strip as wide as the item is high from the left and 2 pixels from the other sides.
    // This keeps the left end and the borders out of the count; an item 30 high loses 30 pixels on
    // the left.
    const QImage image = menu->grab(item.adjusted(item.height(), 2, -2, -2)).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    // The fill covers more pixels than the thin strokes of the letters, so the most frequent
    // colour is taken as the background.
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // 1 is the lowest possible ratio, so an empty image or one without visible text fails the
    // check.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The maximum is used because smoothed letter edges blend into the background; the
        // strongest pixel comes closest to the real text colour.
        best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    }
    return best;
}

TEST(ThemeContrastTest, HighlightedMenuItemsAreReadableInEveryOfferedTheme) {
    // Applying a theme affects the whole application, so the current one is kept to be put back
    // after the loop.
    const ThemeData before = AppTheme::current();
    for (const QColor& seed : offeredSeeds()) {
        SCOPED_TRACE(seed.name().toStdString());
        AppTheme::apply(AppTheme::light(seed));
        // Created after the theme is applied and anew for each seed, so that it is painted in that
        // seed's colours.
        ActionMenu menu;
        QAction* plain = menu.addAction(QStringLiteral("复制密码"));
        QAction* danger = menu.addDangerAction(QStringLiteral("delete"), QStringLiteral("删除"));
        menu.popup(QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        // The danger item has a text colour of its own, so it is measured as well as the plain
        // one.
        for (QAction* action : {plain, danger}) {
            menu.setActiveAction(action);
            QCoreApplication::processEvents();
            EXPECT_GE(paintedItemContrast(&menu, action), minimumRatio) << action->text().toStdString();
        }
        menu.close();
    }
    AppTheme::apply(before);
}

}  // namespace
}  // namespace qm::test
