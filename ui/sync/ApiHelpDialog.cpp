/*
 * Builds a scrolling help dialog that tells the owner of a sync server which HTTP requests it has
 * to answer. Two static functions produce the curl examples, the constructor stacks one section
 * per request and two boxes of notes, and _endpoint() records each example as it builds the
 * section showing it. Nothing here contacts a server. The texts describe what the sync client
 * sends and expects, so they have to change together with it.
 */
#include "ui/sync/ApiHelpDialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/CaptionedValue.h"
#include "ui/widgets/DialogHeader.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ScrollingContent.h"

namespace qm {

namespace {

// Fills %1 in both examples. The example.com domain is reserved for documentation, so a command
// copied unchanged names no real sync server.
const char* const exampleUrl = "https://sync.example.com/api/v1/sync";

// An encrypted backup document as the client writes it (compact, members in this order).
const char* const exampleDocument =
    R"({"version":"1.0","format":"quillmere-encrypted","encrypted":true,)"
    R"("salt":"000102030405060708090a0b0c0d0e0f",)"
    R"("kdf":{"name":"PBKDF2-HMAC-SHA256","iterations":100000,"keyLength":32},)"
    R"("data":{"nonce":"AAECAwQFBgcICQoL","ciphertext":"q83vEjRWeJA=","tag":"AAECAwQFBgcICQoLDA0ODw=="},)"
    R"("checksum":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",)"
    R"("exportedAt":"2024-01-20T09:20:00.000"})";

// Takes the system's fixed-width family and replaces its size. The size must be above zero, as
// setPointSizeF() requires; the callers derive it from the dialog's font, which therefore has to
// be sized in points.
QFont monospace(qreal pointSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    return font;
}

}  // namespace

// %1 becomes the URL and %2 the sample document with a backslash before each double quote, so
// {"version" turns into {\"version\" and fits inside a JSON string. Escaping quotes is enough
// because the sample holds no backslash or line break. It must not gain a single quote either,
// since the shell command wraps the body in them. The timestamp 1705742400 is 2024-01-20 09:20:00
// UTC, the same clock time as the sample's exportedAt; change them together.
QString ApiHelpDialog::uploadExample() {
    // The body is what the client sends, member for member; encrypted_data is
    // the encrypted backup document as JSON text (a string, not an object).
    return tr("curl -X POST %1 \\\n"
              "  -H \"Authorization: Bearer YOUR_TOKEN\" \\\n"
              "  -H \"Content-Type: application/json\" \\\n"
              "  -H 'If-Match: \"etag-of-the-last-download\"' \\\n"
              "  -d '{\n"
              "    \"device_id\": \"3f2b8c1e-5d4a-4e6f-9a7b-0c1d2e3f4a5b\",\n"
              "    \"timestamp\": 1705742400,\n"
              "    \"encrypted_data\": \"%2\",\n"
              "    \"version\": \"1.0\"\n"
              "  }'\n"
              "\n"
              "响应: 200 或 201，带 ETag 响应头（正文不读取）\n"
              "412: 服务器上的数据已被其他设备更新（If-Match 不符，或首次上传时已有数据）")
        .arg(QLatin1String(exampleUrl),
             QString(QLatin1String(exampleDocument)).replace(u'"', QLatin1String("\\\"")));
}

// Shows the document from the upload example spread over several lines. It is a separate literal,
// so a change to a member or value there has to be repeated here. Translations must keep the %1,
// which takes the URL.
QString ApiHelpDialog::downloadExample() {
    return tr("curl -X GET %1 \\\n"
              "  -H \"Authorization: Bearer YOUR_TOKEN\"\n"
              "\n"
              "响应示例: 200，Content-Type: application/json，带 ETag 响应头；\n"
              "正文是最近一次上传的 encrypted_data 所含的文档本身（不是上传的外层结构）。\n"
              "服务器上还没有数据时回复 204（无正文）。\n"
              "{\n"
              "  \"version\": \"1.0\",\n"
              "  \"format\": \"quillmere-encrypted\",\n"
              "  \"encrypted\": true,\n"
              "  \"salt\": \"000102030405060708090a0b0c0d0e0f\",\n"
              "  \"kdf\": {\"name\": \"PBKDF2-HMAC-SHA256\", \"iterations\": 100000, \"keyLength\": 32},\n"
              "  \"data\": {\n"
              "    \"nonce\": \"AAECAwQFBgcICQoL\",\n"
              "    \"ciphertext\": \"q83vEjRWeJA=\",\n"
              "    \"tag\": \"AAECAwQFBgcICQoLDA0ODw==\"\n"
              "  },\n"
              "  \"checksum\": \"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\",\n"
              "  \"exportedAt\": \"2024-01-20T09:20:00.000\"\n"
              "}")
        .arg(QLatin1String(exampleUrl));
}

ApiHelpDialog::ApiHelpDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qmApiHelpDialog"));
    setWindowTitle(tr("REST API 文档"));
    // With the size set below, the dialog can grow by 20 pixels in width and not at all in height;
    // longer content is left to the scroll area.
    setMaximumSize(700, 600);
    resize(680, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto* header = new DialogHeader(QStringLiteral("code"), tr("REST API 文档"), this);
    _close = header->closeButton();
    layout->addWidget(header);

    auto* intro = new QLabel(
        tr("您的同步服务器需要实现以下 REST API 接口。所有数据均为 AES-256-GCM 加密后的密文。"), this);
    intro->setWordWrap(true);
    intro->setProperty("muted", true);
    layout->addWidget(intro);

    auto* scroll = new ScrollingContent(this);
    QWidget* column = scroll->content();
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 8, 0);
    columnLayout->setSpacing(16);
    // The upload section has to be built before the download section, because _endpoint() appends
    // to _examples and examples() promises that order.
    columnLayout->addWidget(_endpoint(QStringLiteral("POST"), tr("上传加密数据"),
                                      tr("将本地加密数据上传到服务器"), uploadExample()));
    columnLayout->addWidget(_endpoint(QStringLiteral("GET"), tr("下载加密数据"),
                                      tr("从服务器获取最新的加密数据"), downloadExample()));
    columnLayout->addWidget(
        _infoBox(QStringLiteral("info"), tr("认证说明"),
                 {tr("• Bearer Token: 在请求头中添加 Authorization: Bearer <token>"),
                  tr("• Basic Auth: 在请求头中添加 Authorization: Basic <base64(username:password)>"),
                  tr("• 自定义: 使用自定义请求头进行认证"), tr("• 认证失败时回复 401")}));
    // Each tr() call is one bullet and becomes one label. Neighbouring literals inside a call are
    // joined, so this list has five entries.
    columnLayout->addWidget(
        _infoBox(QStringLiteral("description"), tr("数据格式"),
                 {tr("• device_id: 设备唯一标识符（UUID）"), tr("• timestamp: Unix 时间戳（秒）"),
                  tr("• encrypted_data: 加密备份文档的 JSON 文本（字符串，"
                     "不是 Base64）；下载时原样返回该文档"),
                  tr("• version: 数据版本号（当前为 \"1.0\"）"),
                  tr("• 上传带 If-Match（上次的 ETag）或 If-None-Match: *"
                     "（首次上传）；不符时回复 412")}));
    // Takes up spare height, so the sections stay together at the top instead of being spread
    // apart.
    columnLayout->addStretch(1);
    layout->addWidget(scroll, 1);

    // Without this the first focus could land on an example block, which accepts the keyboard too.
    _close->setFocus();
}

// Stacks a line with method, path and heading over the description and the example. The section
// starts as a child of the dialog and moves to the scrolled column when the caller adds it to that
// layout.
QWidget* ApiHelpDialog::_endpoint(const QString& method, const QString& heading, const QString& description,
                                  const QString& example) {
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    auto* badgeLabel = new QLabel(method, section);
    badgeLabel->setObjectName(QStringLiteral("qmApiMethod"));
    // A dynamic property, which a style sheet can select on to tell GET from POST.
    badgeLabel->setProperty("method", method);
    // Both requests go to the same path, the last part of exampleUrl; only the method differs.
    auto* path = new QLabel(QStringLiteral("/sync"), section);
    // Sizes follow the dialog's font: at 10 points the path is set in 11 and the example block in
    // 9.5.
    path->setFont(monospace(font().pointSizeF() + 1));
    auto* headingLabel = new QLabel(heading, section);
    headingLabel->setProperty("textStyle", "strong");
    line->addWidget(badgeLabel);
    line->addWidget(path);
    line->addWidget(headingLabel, 1);
    layout->addLayout(line);
    auto* descriptionLabel = new QLabel(description, section);
    descriptionLabel->setProperty("muted", true);
    layout->addWidget(descriptionLabel);
    auto* block = new PlainLabel(example, section);
    block->setObjectName(QStringLiteral("qmApiExample"));
    block->setFont(monospace(font().pointSizeF() - 0.5));
    block->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow the call above, which gives selectable text a focus policy that answers to
    // clicks only. StrongFocus lets Tab reach the block as well, so its text can be selected
    // without a mouse.
    block->setFocusPolicy(Qt::StrongFocus);
    // The caption is the section's heading plus a suffix, for example "上传加密数据 示例".
    markCaptionedValue(block, heading + tr(" 示例"));
    layout->addWidget(block);
    _examples.append(example);
    return section;
}

QWidget* ApiHelpDialog::_infoBox(const QString& icon, const QString& heading, const QStringList& lines) {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("qmApiInfoBox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new IconLabel(
        icon, 18, [] { return AppTheme::current().colors.primary; }, box));
    auto* headingLabel = new QLabel(heading, box);
    headingLabel->setProperty("textStyle", "strong");
    line->addWidget(headingLabel, 1);
    layout->addLayout(line);
    // One label per entry, so each bullet wraps on its own. An empty list leaves just the icon and
    // heading.
    for (const QString& text : lines) {
        auto* label = new PlainLabel(text, box);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    return box;
}

// A null screen gives a dialog without a parent. The result of exec is dropped, as there is
// nothing to choose.
QCoro::Task<> showApiHelpDialog(QWidget* screen) {
    co_await DialogSeam::exec(new ApiHelpDialog(screen != nullptr ? screen->window() : nullptr));
}

}  // namespace qm
