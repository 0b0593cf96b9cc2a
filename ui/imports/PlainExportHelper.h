#pragma once

#include <QCoroTask>

class QWidget;

namespace qm {

class Registry;

// "导出到其他应用" as the screens run it: the master password is asked for
// every time, a warning that the file is not encrypted comes with the choice
// of format, then a new file is picked and written; the outcome ends as a
// notice over the screen. Stops silently once that screen is gone.
class PlainExportHelper {
public:
    static QCoro::Task<> exportToOtherApp(QWidget* screen, Registry& registry);
};

}  // namespace qm
