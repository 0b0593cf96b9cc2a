#include "core/import/CsvReader.h"

#include <csv.h>
#include <QStringDecoder>

#include "common/QmError.h"

namespace qm::csv {

namespace {

struct Collector {
    std::vector<QStringList> rows;
    QStringList row;
    bool badText = false;
};

void onField(void* data, size_t length, void* context) {
    auto* collector = static_cast<Collector*>(context);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString field = decoder.decode(QByteArrayView(static_cast<const char*>(data), qsizetype(length)));
    collector->badText = collector->badText || decoder.hasError();
    collector->row.append(std::move(field));
}

void onRowEnd(int, void* context) {
    auto* collector = static_cast<Collector*>(context);
    collector->rows.push_back(std::move(collector->row));
    collector->row = QStringList();
}

// Keep leading and trailing spaces: a password may start with one.
int neverSpace(unsigned char) {
    return 0;
}

}  // namespace

std::vector<QStringList> read(const QByteArray& utf8) {
    QByteArrayView text(utf8);
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
    }
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
        throw QmError(QStringLiteral("CSV reader could not start"));
    }
    csv_set_space_func(&parser, neverSpace);
    Collector collector;
    const size_t parsed = csv_parse(&parser, text.data(), size_t(text.size()), onField, onRowEnd, &collector);
    const bool ok = parsed == size_t(text.size()) && csv_fini(&parser, onField, onRowEnd, &collector) == 0;
    const QString error = QString::fromUtf8(csv_strerror(csv_error(&parser)));
    csv_free(&parser);
    if (!ok) {
        throw QmError::format(QStringLiteral("CSV 文件格式错误：") + error);
    }
    if (collector.badText) {
        throw QmError::format(QStringLiteral("CSV 文件不是 UTF-8 编码"));
    }
    return std::move(collector.rows);
}

}  // namespace qm::csv
