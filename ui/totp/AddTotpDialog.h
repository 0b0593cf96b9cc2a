#pragma once

#include <QCoroTask>
#include <QDialog>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace qm {

class BusyButton;
class Clipboard;
class LabeledField;
class QrDecoder;
class Registry;
class TotpEntriesNotifier;

// The add dialog of the authenticator page: a QR code from an image file or
// the clipboard, typed issuer/account/secret, or a pasted link (single
// otpauth:// links and authenticator-app export links). Accepted once
// something was added; it never stores anything itself.
class AddTotpDialog : public QDialog {
    Q_OBJECT
public:
    enum Tab { qrTab, manualTab, linkTab };
    static constexpr int minimumSecretLength = 16;

    explicit AddTotpDialog(Registry& registry, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return _tabs; }
    QToolButton* closeButton() const { return _close; }
    QPushButton* uploadButton() const { return _upload; }
    QPushButton* pasteImageButton() const { return _pasteImage; }
    QStackedWidget* qrArea() const { return _qrArea; }
    QPushButton* cancelDecodingButton() const { return _cancelDecoding; }
    QLabel* qrMessageLabel() const { return _qrMessageLabel; }
    LabeledField* issuerField() const { return _issuer; }
    LabeledField* accountField() const { return _account; }
    LabeledField* secretField() const { return _secret; }
    BusyButton* manualAddButton() const { return _manualAdd; }
    QPlainTextEdit* linkEdit() const { return _link; }
    QToolButton* linkPasteButton() const { return _linkPaste; }
    BusyButton* linkAddButton() const { return _linkAdd; }

    bool isDecoding() const { return _decoding; }
    QString qrMessage() const { return _qrMessage.value_or(QString()); }
    QString pickedImagePath() const { return _pickedImage; }

    QCoro::Task<> uploadImage();
    QCoro::Task<> pasteScreenshot();
    // Stops waiting for the image being read; its result is dropped when it
    // comes (the decoder itself cannot be interrupted).
    void cancelDecoding();
    void done(int result) override;
    QCoro::Task<> addManual();
    QCoro::Task<> addLink();

    // Validation message of the manual tab's secret; empty when acceptable.
    static QString secretError(const QString& secret);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _buildQrTab();
    QWidget* _buildManualTab();
    QWidget* _buildLinkTab();
    QCoro::Task<> _decodeBytes(QByteArray bytes);
    void _setDecoding(bool decoding);
    void _setQrMessage(std::optional<QString> message);
    void _updateQrArea();
    void _notice(const QString& text, bool failure);
    // Shows the failure, if any, and ends the busy state of the add button.
    void _endAdding(BusyButton* button, const std::optional<QString>& failure);
    // Shows the summary of an export-link import; true when something was added.
    bool _reportImport(int imported, int skipped);

    std::shared_ptr<TotpEntriesNotifier> _notifier;
    std::shared_ptr<Clipboard> _clipboard;
    std::shared_ptr<QrDecoder> _decoder;
    bool _decoding = false;
    // Bumped by a cancel or a close: a decode started under another number is stale.
    quint64 _decodeRun = 0;
    bool _adding = false;
    std::optional<QString> _qrMessage;
    QString _pickedImage;

    QTabWidget* _tabs;
    QToolButton* _close;
    QPushButton* _upload;
    QPushButton* _pasteImage;
    QStackedWidget* _qrArea;
    QPushButton* _cancelDecoding;
    QLabel* _qrMessageLabel;
    QLabel* _preview;
    LabeledField* _issuer;
    LabeledField* _account;
    LabeledField* _secret;
    BusyButton* _manualAdd;
    QPlainTextEdit* _link;
    QToolButton* _linkPaste;
    BusyButton* _linkAdd;
};

}  // namespace qm
