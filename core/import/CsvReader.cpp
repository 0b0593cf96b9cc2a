/*
 * Wraps the libcsv parser in a stream that turns bytes into rows of strings. feed() drops a
 * byte-order mark and passes the rest to _parse(), whose C callbacks only collect into State;
 * _deliver() then hands finished rows to the handler. finish() has to follow the last piece, since
 * it closes the last row. read() and firstRow() are short uses of the same stream.
 */
#include "core/import/CsvReader.h"

#include <csv.h>
#include <QCoreApplication>
#include <QStringDecoder>
#include <utility>

#include "common/QmError.h"

namespace qm::csv {

struct Stream::State {
    csv_parser parser;
    // Rows completed by the piece being fed; handed on once the C parser
    // has returned, so no exception ever crosses it.
    std::vector<QStringList> rows;
    // The row being built; its fields wait here when a row is split over several pieces.
    QStringList row;
    bool badText = false;
    bool started = false;
    // The first bytes, held until they show whether a byte-order mark opens the text.
    QByteArray opening;
};

namespace {

void onField(void* data, size_t length, void* context) {
    auto* state = static_cast<Stream::State*>(context);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString field = decoder.decode(QByteArrayView(static_cast<const char*>(data), qsizetype(length)));
    // Only noted here, because an exception must not cross the C parser; _deliver() raises it.
    state->badText = state->badText || decoder.hasError();
    state->row.append(std::move(field));
}

void onRowEnd(int, void* context) {
    auto* state = static_cast<Stream::State*>(context);
    state->rows.push_back(std::move(state->row));
    state->row = QStringList();
}

// Keep leading and trailing spaces: a password may start with one.
int neverSpace(unsigned char) {
    return 0;
}

[[noreturn]] void raiseParseError(csv_parser& parser) {
    throw QmError::format(QCoreApplication::translate("CsvReader", "CSV 文件格式错误：") +
                          QString::fromUtf8(csv_strerror(csv_error(&parser))));
}

}  // namespace

Stream::Stream(RowHandler onRow) : _state(std::make_unique<State>()), _onRow(std::move(onRow)) {
    // CSV_STRICT makes misplaced quotes an error. CSV_STRICT_FINI does the same for a quoted field
    // still open at the end.
    if (csv_init(&_state->parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
        throw QmError(QStringLiteral("CSV reader could not start"));
    }
    csv_set_space_func(&_state->parser, neverSpace);
}

Stream::~Stream() {
    csv_free(&_state->parser);
}

void Stream::feed(QByteArrayView bytes) {
    if (!_state->started) {
        const QByteArrayView mark("\xEF\xBB\xBF");
        _state->opening.append(bytes);
        // Waits only while the bytes so far could still become the mark: a lone EF is held, "na"
        // is parsed at once.
        if (_state->opening.size() < mark.size() && mark.startsWith(_state->opening)) {
            return;
        }
        _state->started = true;
        QByteArray opening = std::move(_state->opening);
        _parse(opening.startsWith(mark) ? QByteArrayView(opening).sliced(mark.size())
                                        : QByteArrayView(opening));
        return;
    }
    _parse(bytes);
}

void Stream::_parse(QByteArrayView bytes) {
    const size_t parsed =
        csv_parse(&_state->parser, bytes.data(), size_t(bytes.size()), onField, onRowEnd, _state.get());
    // csv_parse() stops early at a byte it refuses, so a short count means an error.
    if (parsed != size_t(bytes.size())) {
        raiseParseError(_state->parser);
    }
    _deliver();
}

void Stream::finish() {
    if (!_state->started) {
        // A text shorter than the mark is still held back here and has to be parsed before the
        // end.
        _state->started = true;
        _parse(std::exchange(_state->opening, QByteArray()));
    }
    if (csv_fini(&_state->parser, onField, onRowEnd, _state.get()) != 0) {
        raiseParseError(_state->parser);
    }
    _deliver();
}

void Stream::_deliver() {
    if (_state->badText) {
        throw QmError::format(QCoreApplication::translate("CsvReader", "CSV 文件不是 UTF-8 编码"));
    }
    // Taken out before the handler runs, so rows are not delivered again if it throws.
    std::vector<QStringList> rows = std::move(_state->rows);
    _state->rows.clear();
    for (QStringList& row : rows) {
        _onRow(row);
    }
}

std::vector<QStringList> read(const QByteArray& utf8) {
    std::vector<QStringList> rows;
    Stream stream([&rows](QStringList& row) { rows.push_back(std::move(row)); });
    stream.feed(utf8);
    stream.finish();
    return rows;
}

std::optional<QStringList> firstRow(QByteArrayView head, bool wholeText) {
    std::optional<QStringList> first;
    try {
        Stream stream([&first](QStringList& row) {
            if (!first) {
                first = std::move(row);
            }
        });
        const qsizetype end = head.indexOf('\n');
        stream.feed(end < 0 ? head : head.first(end + 1));
        // If the line ended inside a quoted field, finish() refuses the open quote and the result
        // is nothing. Without a line end or wholeText, the row may go on beyond head and is not
        // closed.
        if (!first && (end >= 0 || wholeText)) {
            stream.finish();
        }
    } catch (const QmError&) {
        return std::nullopt;
    }
    return first;
}

}  // namespace qm::csv
