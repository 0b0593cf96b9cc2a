#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <stdexcept>

#include "support/Shell.h"

namespace qm {
class HomeScreen;
}

namespace qm::shots {

// What a screen area's shot function gets: a fresh shell over test doubles
// (nothing on disk but a temporary HOME) and a way to save the window.
class ShotContext {
public:
    explicit ShotContext(QDir output) : _output(std::move(output)) {}

    test::Shell shell;

    // Starts the window at its usual size.
    void startWindow();
    // Sets up this master password, starts the window and unlocks it: the home
    // screen as the user first sees it.
    HomeScreen* openHome(const QString& password = QStringLiteral("right password"));
    // Lets animations settle, then writes the window to <output>/<name>.png.
    void save(const QString& name);
    // Writes this picture to <output>/<name>.png.
    void saveImage(const QString& name, const QPixmap& picture);

    // Stops this area with a message when a step found nothing.
    template <typename T>
    T* require(T* found, const char* what) {
        if (found == nullptr) {
            throw std::runtime_error(what);
        }
        return found;
    }

private:
    QDir _output;
};

using ShotFunction = void (*)(ShotContext&);

// Called once per area from a static initialiser in its <Area>Shots.cpp.
bool registerArea(const char* name, ShotFunction shoot);

}  // namespace qm::shots

// Defines the shot function of one area and registers it under that name.
#define QM_SCREENSHOTS(area)                                                                              \
    static void area##Shots(::qm::shots::ShotContext& shots);                                             \
    [[maybe_unused]] static const bool area##Registered = ::qm::shots::registerArea(#area, &area##Shots); \
    static void area##Shots(::qm::shots::ShotContext& shots)
