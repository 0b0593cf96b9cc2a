/*
 * Keeps the table of screenshot areas and provides the steps they share: starting the window,
 * opening the home screen and writing pictures. Problems are thrown as std::runtime_error, which
 * ends the current area.
 */
#include "Screenshots.h"

#include "support/ShownTexts.h"

#include <QApplication>
#include <QTest>
#include <map>

namespace qm::shots {

std::map<QString, ShotFunction>& areas() {
    // A local static is built on first use, so areas can register from static initialisers in
    // other source files whatever order those run in.
    static std::map<QString, ShotFunction> registered;
    return registered;
}

bool registerArea(const char* name, ShotFunction shoot) {
    // A second area with the same name is ignored, because emplace keeps the first.
    areas().emplace(QString::fromUtf8(name), shoot);
    // The value exists so that a static constant can be initialised by this call.
    return true;
}

void ShotContext::startWindow() {
    if (!shell.startWindow()) {
        throw std::runtime_error("the window never became visible");
    }
    shell.app->window()->resize(1200, 800);
}

HomeScreen* ShotContext::openHome(const QString& password) {
    HomeScreen* home = require(shell.openHome(password), "home screen");
    shell.app->window()->resize(1200, 800);
    return home;
}

void ShotContext::save(const QString& name) {
    QTest::qWait(600);  // let animations (200 ms) settle, even on a busy machine
    // Written before the text check, so the picture is there to look at when the check throws.
    saveImage(name, shell.app->window()->grab());
    // In English, every shown text is translated and fits its place.
    if (testing::englishShown()) {
        QStringList problems;
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible()) {
                problems << testing::shownTextProblems(top);
            }
        }
        if (!problems.isEmpty()) {
            throw std::runtime_error(
                (name + QStringLiteral(": ") + problems.join(QStringLiteral("; "))).toStdString());
        }
    }
}

void ShotContext::saveImage(const QString& name, const QPixmap& picture) {
    const QString path = _output.filePath(name + QStringLiteral(".png"));
    if (!picture.save(path)) {
        throw std::runtime_error(("cannot write " + path).toStdString());
    }
}

}  // namespace qm::shots
