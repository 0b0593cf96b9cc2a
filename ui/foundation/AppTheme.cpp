#include "ui/foundation/AppTheme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <cmath>

// Resources of a static library are registered by hand.
static void initUiResources() {
    Q_INIT_RESOURCE(ui);
}

namespace qm {

namespace {

double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// CIE L* of a colour (0..100).
double lstar(const QColor& c) {
    const double y = 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    return y <= 216.0 / 24389.0 ? y * 24389.0 / 27.0 : 116.0 * std::cbrt(y) - 16.0;
}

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
    static ThemeData theme = AppTheme::light(QColor::fromRgba(AppTheme::defaultSeed));
    return theme;
}

QString buildStyleSheet(const ThemeColors& c) {
    QString s = QStringLiteral(R"(
QWidget { color: @onSurface; }
QStackedWidget#qmRouteStack, QWidget[qmPage="true"], QScrollArea, QScrollArea > QWidget > QWidget,
QWidget#qmSectionHost { background: transparent; }
QToolTip { background: @onSurface; color: white; border: none; border-radius: 6px; padding: 6px 8px; }

QFrame[card="true"] { background: white; border: none; border-radius: 16px; }
QFrame[outlinedCard="true"] { background: white; border: 1px solid @outlineVariant; border-radius: 16px; }
QFrame[divider="true"] { background: @outlineVariant; border: none; max-height: 1px; min-height: 1px; }
QFrame[settingsRow="true"] { background: transparent; border: 1px solid transparent; border-radius: 12px; }
QFrame[settingsRow="true"]:hover { background: @primaryContainerSoft; }
QFrame[settingsRow="true"]:focus { background: @primaryContainerSoft; border: 1px solid @primary; }
QPushButton[variant="tonal"] { background: @primaryContainer; color: @onPrimaryContainer; border: none; }
QPushButton[variant="tonal"]:hover { background: @primaryContainerSoft; }

QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox {
    background: white; border: 1px solid @outlineVariant; border-radius: 12px;
    padding: 13px 15px; selection-background-color: @primaryContainer; selection-color: @onPrimaryContainer;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QComboBox:focus {
    border: 2px solid @primary; padding: 12px 14px;
}
QComboBox { padding-right: 44px; }
QComboBox:focus { padding-right: 43px; }
QComboBox::drop-down {
    subcontrol-origin: padding; subcontrol-position: center right; width: 40px; border: none; background: transparent;
}
QComboBox::down-arrow { image: url(:/qm/ui/chevron-down.svg); width: 16px; height: 16px; }
QLineEdit:disabled { background: @surfaceContainer; color: @onSurfaceVariant; }
QLineEdit[error="true"] { border: 2px solid @error; padding: 12px 14px; }

QLabel[fieldLabel="true"] { color: @onSurfaceVariant; font-size: 13px; font-weight: 500; }
QLabel[fieldError="true"] { color: @error; font-size: 12px; }
QLabel[helper="true"] { color: @onSurfaceVariant; font-size: 12px; }
QLabel[muted="true"] { color: @onSurfaceVariant; }
QLabel[headline="true"] { color: @onSurface; font-size: 28px; font-weight: 700; }
QLabel[title="true"] { color: @onSurface; font-size: 20px; font-weight: 600; }
QLabel[pageTitle="true"] { color: @onSurface; font-size: 24px; font-weight: 700; }

QPushButton {
    background: white; color: @primary; border: 1px solid @outline; border-radius: 12px;
    padding: 12px 24px; font-weight: 600;
}
QPushButton:hover { background: @surfaceContainer; }
QPushButton:pressed { background: @surfaceContainerHigh; }
QPushButton:disabled { color: @onSurfaceVariant; border-color: @outlineVariant; background: @surfaceContainer; }
QPushButton[variant="filled"] { background: @primary; color: @onPrimary; border: none; }
QPushButton[variant="filled"]:hover { background: @primaryHover; }
QPushButton[variant="filled"]:pressed { background: @onPrimaryContainer; }
QPushButton[variant="filled"]:disabled { background: @primaryDisabled; color: @onPrimary; }
QPushButton[variant="text"] { background: transparent; border: none; padding: 10px 16px; }
QPushButton[variant="text"]:hover { background: @primaryContainerSoft; }
QPushButton[variant="text"]:disabled { background: transparent; }
QToolButton { background: transparent; border: none; border-radius: 10px; padding: 4px; }
QToolButton:hover { background: @primaryContainerSoft; }
QToolButton:pressed { background: @primaryContainer; }
QToolButton:focus { border: 2px solid @primary; padding: 2px; }
QPushButton:focus { border: 2px solid @primary; padding: 11px 23px; outline: none; }
QPushButton[variant="filled"]:focus { border: 2px solid @onPrimaryContainer; padding: 10px 22px; }
QPushButton[variant="text"]:focus { border: 2px solid @primary; padding: 8px 14px; }
QPushButton[variant="tonal"]:focus { border: 2px solid @primary; padding: 10px 22px; }

QCheckBox { spacing: 10px; }
QCheckBox::indicator { width: 18px; height: 18px; border-radius: 4px; border: 2px solid @outline; background: white; }
QCheckBox::indicator:checked { background: @primary; border-color: @primary; image: url(:/qm/ui/check.svg); }

QDialog { background: @surface; }
QMenu, QComboBox QAbstractItemView {
    selection-background-color: @primaryContainer; selection-color: @onPrimaryContainer;
}
QProgressBar { border: none; background: @primaryContainer; border-radius: 2px; max-height: 4px; }
QProgressBar::chunk { background: @primary; border-radius: 2px; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: @outlineVariant; border-radius: 3px; min-height: 30px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: @outlineVariant; border-radius: 3px; min-width: 30px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QFrame#qmSideBar { background: rgba(255, 255, 255, 0.72); border: none; border-right: 1px solid @outlineVariant; }
QFrame#qmAppBar { background: transparent; }
QLabel#qmProductName { font-size: 18px; font-weight: 700; color: @primary; }
QFrame#qmDialogError { background: @errorContainer; border-radius: 10px; }
QLabel#qmDialogErrorText { color: @error; font-size: 12px; background: transparent; }
)");
    const QList<QPair<QString, QColor>> vars = {
        {QStringLiteral("@primaryContainerSoft"), withAlpha(c.primaryContainer, 0.55)},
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

QColor AppTheme::tone(const QColor& seed, double target) {
    target = std::clamp(target, 0.0, 100.0);
    const QColor hsl = seed.toHsl();
    const double hue = std::max(0.0, double(hsl.hslHueF()));
    // Keep tones readable: very pale or very dark tones carry less saturation.
    const double saturation = std::clamp(double(hsl.hslSaturationF()), 0.0, 1.0);
    double lo = 0.0;
    double hi = 1.0;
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
    theme.styleSheet = buildStyleSheet(c);
    theme.font = QFont();
    theme.font.setFamilies(fontFamilies());
    theme.font.setPixelSize(14);
    return theme;
}

QStringList AppTheme::fontFamilies() {
    return {QStringLiteral("Roboto"),           QStringLiteral("Noto Sans"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei UI"),
            QStringLiteral("PingFang SC"),      QStringLiteral("DejaVu Sans")};
}

const ThemeData& AppTheme::current() {
    return currentTheme();
}

void AppTheme::apply(const ThemeData& theme) {
    static const bool resources = (initUiResources(), true);
    Q_UNUSED(resources);
    currentTheme() = theme;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return;
    }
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
