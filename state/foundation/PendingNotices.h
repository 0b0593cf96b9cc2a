#pragma once

#include <QStringList>
#include <memory>

#include "state/foundation/StateHolder.h"
#include "state/registry/Registry.h"

namespace qm {

// Failure notices raised before there was a screen to show them (damage the
// vault's open found), waiting for the next screen. Each is shown once:
// the screen that shows them takes them.
class PendingNotices : public StateHolder<QStringList> {
public:
    void add(const QStringList& notices) {
        if (!notices.isEmpty()) {
            setState(state() + notices);
        }
    }
    QStringList takeAll() {
        QStringList all = state();
        if (!all.isEmpty()) {
            setState({});
        }
        return all;
    }
};

inline const Provider<PendingNotices> pendingNoticesProvider(QStringLiteral("pendingNoticesProvider"),
                                                             [](Registry&) {
                                                                 return std::make_shared<PendingNotices>();
                                                             });

}  // namespace qm
