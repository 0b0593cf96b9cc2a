#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTimer>

#include "ServerTestSupport.h"
#include "core/sync/SyncService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

using testing::awaitTask;
using testing::backupDocument;
using testing::RunningServer;

// Uploads documents one after another and kills the server (SIGKILL) at a
// random moment, usually in the middle of receiving or writing one. After a
// restart on the same folder the server must serve a whole document: the last
// one it acknowledged, or the one in flight when it died.
TEST(SyncServerKillTest, AKilledServerServesTheLastAcknowledgedOrTheInterruptedUpload) {
    RunningServer server;
    const QStringList args{QStringLiteral("--no-auth")};
    ASSERT_TRUE(server.start(args)) << server.process->output().toStdString();
    InMemoryCredentialStore store;
    SyncConfig config;
    config.enabled = true;
    config.authType = SyncAuthType::bearer;

    int next = 1;
    std::optional<int> acknowledged;
    QRandomGenerator random(20261215);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        config.endpointUrl = server.process->url();
        SyncService service(store);
        service.init(config);
        // Killed somewhere within the next few uploads of about 2 MB each.
        const int killAfterMs = int(random.bounded(20, 400));
        QTimer::singleShot(killAfterMs, [&server] { server.process->kill(); });
        std::optional<int> inFlight;
        while (true) {
            inFlight = next++;
            bool ok = false;
            try {
                ok = awaitTask(
                    service.uploadData(QString::fromUtf8(backupDocument(*inFlight, 2 * 1024 * 1024))));
            } catch (const std::exception&) {
                break;  // the server died during this upload
            }
            ASSERT_TRUE(ok);
            acknowledged = inFlight;
        }

        ASSERT_TRUE(server.restart(args)) << server.process->output().toStdString();
        const auto served =
            testing::rawExchange(server.process->port(), testing::httpRequest("GET", "/api/v1/sync"), 30000);
        if (!acknowledged) {
            ASSERT_TRUE(served.status == 204 || served.body == backupDocument(*inFlight, 2 * 1024 * 1024));
            continue;
        }
        ASSERT_EQ(served.status, 200);
        const bool isAcknowledged = served.body == backupDocument(*acknowledged, 2 * 1024 * 1024);
        const bool isInFlight = served.body == backupDocument(*inFlight, 2 * 1024 * 1024);
        EXPECT_TRUE(isAcknowledged || isInFlight)
            << "served " << served.body.size() << " bytes, neither upload " << *acknowledged << " nor "
            << *inFlight;
        if (isInFlight) {
            acknowledged = inFlight;
        }
    }
}

}  // namespace
}  // namespace qm
