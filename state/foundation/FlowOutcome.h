#pragma once

#include <QString>
#include <optional>

#include "core/storage/ImportResult.h"

namespace qm {

// What a flow tells the person at its end: a screen shows it as a notice in
// the tone's colour, the command line prints it.
struct FlowNotice {
    enum class Tone { plain, success, warning, failure };
    Tone tone = Tone::plain;
    QString text;
};

// How a flow ended. A cancelled flow (the person gave up at a prompt) has no
// notice; a failed one has the failure's full text ("导入失败: ...").
struct FlowOutcome {
    enum class Status { done, cancelled, failed };
    Status status = Status::done;
    std::optional<FlowNotice> notice;
    std::optional<ImportResult> imported;  // import and download
    QString path;                          // export: the written file
    // A failed upload that the server refused because its document changed
    // since this installation last saw it; the person may overwrite on purpose
    // (SyncUploadOptions::overwrite).
    bool conflict = false;

    bool done() const { return status == Status::done; }
    static FlowOutcome failed(QString text, FlowNotice::Tone tone = FlowNotice::Tone::failure);
    static FlowOutcome cancelled();
    // Done with an import's result: green when every item came in, red when
    // none did, orange in between; the text is prefix + the result's text.
    static FlowOutcome importedWith(const ImportResult& result, const QString& prefix = {});
};

}  // namespace qm
