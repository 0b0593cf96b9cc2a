#pragma once

#include <QWidget>

namespace qm {

// A bare page with a centred, indeterminate progress indicator.
class AuthScreenPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit AuthScreenPlaceholder(QWidget* parent = nullptr);
};

}  // namespace qm
