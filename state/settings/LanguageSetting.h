#pragma once

#include <QCoroTask>
#include <QString>

namespace qm {

class Registry;

// The language chosen on the settings page, kept in the preferences where
// both programs read it at start; a change applies from the next start.
namespace languageSetting {

// language::followSystem, language::chineseValue or language::englishValue;
// an absent or unknown value reads as following the system.
QString stored(Registry& registry);
// QmError when the preferences cannot be written.
QCoro::Task<> store(Registry& registry, QString value);

}  // namespace languageSetting

}  // namespace qm
