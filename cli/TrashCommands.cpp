// The recycle bin and item history: trash list, trash restore, trash purge,
// history, history restore.
#include <QCoreApplication>

#include "cli/Command.h"
#include "cli/CommandContext.h"
#include "state/recyclebin/RecycleBinNotifier.h"

namespace qm::cli {

namespace {

// Whatever is not a password is shown as an authenticator entry, so a further kind would need its
// own case here. The text is translated for people; the JSON listing uses kindWord instead.
QString kindText(RecycleBin::Kind kind) {
    return kind == RecycleBin::Kind::password ? QCoreApplication::translate("TrashCommands", "密码")
                                              : QCoreApplication::translate("TrashCommands", "验证器");
}

// Shared start of the three trash commands: unlock, load, check, then hand back a list of its own.
// The caller can go on using that list while a restore or purge changes the bin.
QCoro::Task<RecycleBinItems> loadedBin(CommandContext& cli) {
    co_await cli.unlock();
    RecycleBinNotifier& bin = *cli.registry().read(recycleBinProvider);
    co_await bin.loadItems();
    // Has to come between loading and reading the state: a failed load is reported here and cannot
    // pass for an empty bin.
    requireNoError(bin);
    co_return bin.state().data();
}

// The deleted record ID stands for: its id or a unique start of it.
RecycleBin::Item binItemFor(const RecycleBinItems& items, const QString& name) {
    // Filled in the order of items and with repeats kept, so a position in ids is the same
    // position in items. Removing duplicates would break both the count and the lookup below.
    QStringList ids;
    for (const RecycleBin::Item& item : items) {
        ids << item.id;
    }
    const QString id =
        uniqueIdFor(name, ids, QCoreApplication::translate("TrashCommands", "回收站中没有此条目: "));
    // With a password and an authenticator entry both under "a1", the count is 2. indexOf would
    // quietly pick the first of them, and the wrong record could be restored or purged, so the
    // command stops.
    if (ids.count(id) > 1) {
        // A password item and an authenticator entry that share their id.
        throw Failure(QCoreApplication::translate("TrashCommands", "回收站中有多个此 ID 的条目: ") + id);
    }
    // Returns a copy of the record, which stays valid whatever happens to the bin afterwards.
    return items[std::size_t(ids.indexOf(id))];
}

// Keeps the order in which the bin delivers its items. An empty bin prints [] as JSON and nothing
// at all as text; both return 0.
QCoro::Task<int> runTrashList(CommandContext& cli, ParsedArgs args) {
    const RecycleBinItems items = co_await loadedBin(cli);
    if (args.flag(QStringLiteral("json"))) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const RecycleBin::Item& item : items) {
            list.push_back({{"id", item.id.toStdString()},
                            {"kind", RecycleBin::kindWord(item.kind).toStdString()},
                            {"name", item.name.toStdString()},
                            {"detail", item.detail.toStdString()},
                            {"deletedAt", toTimeText(item.deletedAt).toStdString()}});
        }
        printOut(QString::fromStdString(list.dump()));
        co_return 0;
    }
    for (const RecycleBin::Item& item : items) {
        // Name and detail are the free text in this line, hence terminalText for these two. The
        // JSON above carries them unchanged.
        printOut(QStringLiteral("%1  %2  %3  %4  %5")
                     .arg(item.id, kindText(item.kind), terminalText(item.name), terminalText(item.detail),
                          toTimeText(item.deletedAt)));
    }
    co_return 0;
}

QCoro::Task<int> runTrashRestore(CommandContext& cli, ParsedArgs args) {
    const RecycleBinItems items = co_await loadedBin(cli);
    const RecycleBin::Item item = binItemFor(items, args.positional().value(0));
    // The kind goes along with the id because an id alone does not identify a record: a password
    // and an authenticator entry can share one.
    QCoro::Task<> restoring = cli.registry().read(recycleBinProvider)->restore(item.kind, item.id);
    co_await restoring;
    printNotice(QCoreApplication::translate("TrashCommands", "已恢复: ") + item.id);
    co_return 0;
}

// Without an operand the whole bin is emptied, with one a single record goes. Neither asks for
// confirmation.
QCoro::Task<int> runTrashPurge(CommandContext& cli, ParsedArgs args) {
    // Loaded in both cases, so a wrong password or an unreadable bin stops the command before
    // anything is purged.
    const RecycleBinItems items = co_await loadedBin(cli);
    RecycleBinNotifier& bin = *cli.registry().read(recycleBinProvider);
    // Counts operands and does not look at their text: an empty string given as ID still goes to
    // the lookup below and does not empty the bin.
    if (args.positional().isEmpty()) {
        QCoro::Task<> purging = bin.purgeAll();
        co_await purging;
        printNotice(QCoreApplication::translate("TrashCommands", "回收站已清空"));
        co_return 0;
    }
    const RecycleBin::Item item = binItemFor(items, args.positional().value(0));
    QCoro::Task<> purging = bin.purge(item.kind, item.id);
    co_await purging;
    printNotice(QCoreApplication::translate("TrashCommands", "已永久删除: ") + item.id);
    co_return 0;
}

// Shows which fields each version changed, by name and not by value; the title, username and
// website are those of the version itself. Passwords are in neither form of the output.
QCoro::Task<int> runHistory(CommandContext& cli, ParsedArgs args) {
    co_await cli.unlock();
    const PasswordEntry entry = co_await cli.findEntry(args.positional().value(0));
    const std::vector<ItemHistory::Version> versions = cli.entries().history(entry.id);
    if (args.flag(QStringLiteral("json"))) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        // Raised before use, so the first version is number 1. The text listing counts the same
        // way, and runHistoryRestore relies on it when it turns the number back into an index.
        int number = 0;
        for (const ItemHistory::Version& version : versions) {
            nlohmann::ordered_json changed = nlohmann::ordered_json::array();
            for (const QString& field : version.changedFields) {
                changed.push_back(field.toStdString());
            }
            list.push_back({{"version", ++number},
                            {"changedAt", toTimeText(version.changedAt).toStdString()},
                            {"changedFields", changed},
                            {"title", version.entry.title.toStdString()},
                            {"username", version.entry.username.toStdString()},
                            {"website", version.entry.website.toStdString()}});
        }
        printOut(QString::fromStdString(list.dump()));
        co_return 0;
    }
    int number = 0;
    for (const ItemHistory::Version& version : versions) {
        printOut(QStringLiteral("%1  %2  %3  %4")
                     .arg(QString::number(++number), toTimeText(version.changedAt),
                          version.changedFields.join(QLatin1Char(',')), terminalText(version.entry.title)));
    }
    co_return 0;
}

// Takes the number shown by runHistory. It counts from the newest version, so each version added
// moves the older ones up by one, and a number from an earlier listing may then mean another
// version.
QCoro::Task<int> runHistoryRestore(CommandContext& cli, ParsedArgs args) {
    bool isNumber = false;
    const int number = args.positional().value(1).toInt(&isNumber);
    // Checked before unlocking, so a mistyped version costs no password entry. Zero and negatives
    // are refused here because number - 1 would fall below the first index.
    if (!isNumber || number < 1) {
        throw UsageError(
            QCoreApplication::translate("Cli", "VERSION is a number from history ID (1: the newest)"));
    }
    co_await cli.unlock();
    const PasswordEntry entry = co_await cli.findEntry(args.positional().value(0));
    // The upper bound needs the item's history and so has to wait for the vault. With three
    // versions, 3 is accepted and 4 fails; an item without history refuses every number.
    if (number > int(cli.entries().history(entry.id).size())) {
        throw Failure(QCoreApplication::translate("TrashCommands", "没有此历史版本: ") +
                      QString::number(number));
    }
    // Listed numbers start at 1 and indexes at 0: version 1, the newest, is index 0.
    QCoro::Task<> restoring = cli.entries().restoreVersion(entry.id, number - 1);
    co_await restoring;
    printNotice(QCoreApplication::translate("TrashCommands", "已恢复历史版本 %1: ").arg(number) + entry.id);
    co_return 0;
}

}  // namespace

// Two ID hints, because the lookups differ: binItemFor compares ids alone, while the history
// commands go through findEntry, whose hint also allows the exact title.
QList<Command> trashCommands() {
    const QString binId = QCoreApplication::translate("Cli", "ID may be the id or any unique start of it");
    const QString itemId =
        QCoreApplication::translate("Cli", "ID may be the id, the exact title or any unique start of the id");
    return {
        {QStringLiteral("trash list"),
         {},
         0,
         0,
         QCoreApplication::translate(
             "Cli", "list deleted items and authenticator entries, newest first (kept 30 days)"),
         {{"json", {}, QCoreApplication::translate("Cli", "print a JSON array")}},
         &runTrashList},
        {QStringLiteral("trash restore"),
         QStringLiteral("ID"),
         1,
         1,
         QCoreApplication::translate("Cli", "put a deleted item or entry back; ") + binId,
         {},
         &runTrashRestore},
        {QStringLiteral("trash purge"),
         QStringLiteral("[ID]"),
         0,
         1,
         QCoreApplication::translate("Cli",
                                     "delete one record of the bin for good, or without ID empty the bin; ") +
             binId,
         {},
         &runTrashPurge},
        {QStringLiteral("history restore"),
         QStringLiteral("ID VERSION"),
         2,
         2,
         QCoreApplication::translate(
             "Cli", "make an earlier version of an item current again (the current one is kept); ") +
             itemId,
         {},
         &runHistoryRestore},
        {QStringLiteral("history"),
         QStringLiteral("ID"),
         1,
         1,
         QCoreApplication::translate(
             "Cli",
             "list the earlier versions of an item, newest first (number, time, changed "
             "fields, title); ") +
             itemId,
         {{"json", {}, QCoreApplication::translate("Cli", "print a JSON array")}},
         &runHistory},
    };
}

}  // namespace qm::cli
