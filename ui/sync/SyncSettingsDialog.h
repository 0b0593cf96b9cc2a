#pragma once

#include <QCoroTask>
#include <optional>

#include "core/sync/SyncConfig.h"
#include "ui/widgets/ScrollingContent.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace qm {

class BusyButton;
class LabeledField;
class Registry;

// The user's sync server: address, authentication and interval, with a
// connection test. Stored secrets stay hidden until the user reveals them.
class SyncSettingsDialog : public ScrollingDialog {
    Q_OBJECT
public:
    explicit SyncSettingsDialog(Registry& registry, QWidget* parent = nullptr);

    bool isTesting() const { return _testing; }

    SyncAuthType authType() const;
    void setAuthType(SyncAuthType type);

private:
    QCoro::Task<> _save();
    QCoro::Task<> _testConnection();
    void _loadExistingConfig();
    void _updateAuthFields();
    void _updateWarning();
    // The form as a configuration: keepAll takes every credential field
    // whatever the type (the test), otherwise only the chosen type's.
    SyncConfig _build(bool keepAll) const;
    // Empty address or a refused configuration: shown at the address, false.
    bool _validate(const SyncConfig& config);

    Registry& _registry;
    bool _testing = false;
    LabeledField* _address;
    QLabel* _warning;
    QComboBox* _authType;
    LabeledField* _token;
    LabeledField* _username;
    LabeledField* _password;
    // The custom-header type edits the first header; any further ones set
    // from the command line are kept as they are.
    LabeledField* _headerName;
    LabeledField* _headerValue;
    SyncHeaders _storedHeaders;
    QComboBox* _interval;
    BusyButton* _test;
    QPushButton* _saveButton;
    QToolButton* _help;
    QToolButton* _close;
};

}  // namespace qm
