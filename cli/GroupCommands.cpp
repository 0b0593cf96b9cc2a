// Commands on groups: group add, group list, group rm.
#include <QCoreApplication>
#include "cli/Command.h"
#include "cli/CommandContext.h"
#include "state/passwords/GroupRules.h"

namespace qm::cli {

namespace {

// The common start of the three group commands: unlock, load, then check for a load error before
// the data is used. The list is returned by value, so later changes to the state do not touch the
// caller's copy.
QCoro::Task<std::vector<PasswordGroup>> loadedGroups(CommandContext& cli) {
    co_await cli.unlock();
    co_await cli.groups().loadGroups();
    requireNoError(cli.groups());
    co_return cli.groups().state().data();
}

QCoro::Task<int> runGroupAdd(CommandContext& cli, ParsedArgs args) {
    const QString name = args.positional().value(0);
    // Checked before unlocking, so a blank name ends the run early. Trimming serves this test
    // alone; the name is passed on as typed.
    if (name.trimmed().isEmpty()) {
        throw UsageError(QCoreApplication::translate("Cli", "group add needs a name"));
    }
    const std::vector<PasswordGroup> groups = co_await loadedGroups(cli);
    if (const auto refusal = groupRules::addRefusal(groups, name)) {
        throw Failure(*refusal);
    }
    // The second argument is the current number of groups, 3 when three exist.
    const PasswordGroup group = groupRules::newGroup(name, static_cast<qint64>(groups.size()));
    QCoro::Task<> adding = cli.groups().addGroup(group);
    co_await adding;
    // Printed after the await, so a script does not receive an id when adding throws.
    printOut(group.id);
    co_return 0;
}

QCoro::Task<int> runGroupList(CommandContext& cli, ParsedArgs args) {
    const std::vector<PasswordGroup> groups = co_await loadedGroups(cli);
    if (args.flag(QStringLiteral("json"))) {
        // Output is one line, "[]" when there are no groups. Names go in unchanged here, whereas
        // the plain listing passes them through terminalText.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const PasswordGroup& group : groups) {
            list.push_back(
                {{"id", group.id.toStdString()}, {"name", group.name.toStdString()}, {"order", group.order}});
        }
        printOut(QString::fromStdString(list.dump()));
    } else {
        for (const PasswordGroup& group : groups) {
            printOut(group.id + QStringLiteral("  ") + terminalText(group.name));
        }
    }
    co_return 0;
}

QCoro::Task<int> runGroupRemove(CommandContext& cli, ParsedArgs args) {
    const std::vector<PasswordGroup> groups = co_await loadedGroups(cli);
    const QString wanted = args.positional().value(0);
    // The text is resolved to a group first because deleteGroup takes an id.
    const std::optional<PasswordGroup> group = groupRules::find(groups, wanted);
    if (!group) {
        throw Failure(QCoreApplication::translate("GroupCommands", "分组不存在: ") + wanted);
    }
    QCoro::Task<> deleting = cli.groups().deleteGroup(group->id);
    co_await deleting;
    printNotice(QCoreApplication::translate("GroupCommands", "已删除分组"));
    co_return 0;
}

}  // namespace

// The shared first word makes "group" a family in the completion scripts. Option names here must
// match what the handlers ask for, such as "json" in runGroupList.
QList<Command> groupCommands() {
    return {
        {QStringLiteral("group add"),
         QStringLiteral("NAME"),
         1,
         1,
         QCoreApplication::translate("Cli", "add a group (at most 5); prints its id"),
         {},
         &runGroupAdd},
        {QStringLiteral("group list"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli", "list groups (id and name)"),
         {{"json", {}, QCoreApplication::translate("Cli", "print a JSON array")}},
         &runGroupList},
        {QStringLiteral("group rm"),
         QStringLiteral("ID|NAME"),
         1,
         1,
         QCoreApplication::translate("Cli", "delete a group given by its id or its name"),
         {},
         &runGroupRemove},
    };
}

}  // namespace qm::cli
