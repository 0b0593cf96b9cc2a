#pragma once

class QCoreApplication;

namespace qm::server {

// SIGTERM and SIGINT end the event loop (between two requests, never in
// the middle of a write), so the server stops cleanly.
void quitOnStopSignals(QCoreApplication& app);

}  // namespace qm::server
