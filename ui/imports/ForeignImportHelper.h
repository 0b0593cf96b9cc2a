#pragma once

#include <QCoroTask>

class QWidget;

namespace qm {

class Registry;

// "从其他应用导入" as the screens run it: pick another app's export, show
// what it would add, and store it only when confirmed; the summary ends as a
// notice over the screen. Stops silently once that screen is gone.
class ForeignImportHelper {
public:
    static QCoro::Task<> importFromOtherApp(QWidget* screen, Registry& registry);
};

}  // namespace qm
