/*
 * Builds the outcomes flows end with; what a factory leaves unset keeps its default, so an
 * import's outcome counts as done even when nothing came in.
 */
#include "state/foundation/FlowOutcome.h"

namespace qm {

FlowOutcome FlowOutcome::failed(QString text, FlowNotice::Tone tone) {
    FlowOutcome outcome;
    outcome.status = Status::failed;
    outcome.notice = FlowNotice{tone, std::move(text)};
    return outcome;
}

FlowOutcome FlowOutcome::cancelled() {
    FlowOutcome outcome;
    outcome.status = Status::cancelled;
    return outcome;
}

FlowOutcome FlowOutcome::importedWith(const ImportResult& result, const QString& prefix) {
    FlowOutcome outcome;
    outcome.imported = result;
    // Success is tested first, so a warning means an import that did not fully succeed but still
    // brought something in.
    const FlowNotice::Tone tone = result.success         ? FlowNotice::Tone::success
                                  : result.importedAny() ? FlowNotice::Tone::warning
                                                         : FlowNotice::Tone::failure;
    outcome.notice = FlowNotice{tone, prefix + result.displayText()};
    return outcome;
}

}  // namespace qm
