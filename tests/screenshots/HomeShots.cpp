/*
 * Shoots the home screen twice, before and after toggling its collapsed state.
 */
#include "Screenshots.h"
#include "ui/home/HomeScreen.h"

namespace qm {

QM_SCREENSHOTS(Home) {
    HomeScreen* home = shots.openHome();
    shots.save(QStringLiteral("home-collapsed"));
    home->toggleCollapsed();
    shots.save(QStringLiteral("home-expanded"));
}

}  // namespace qm
