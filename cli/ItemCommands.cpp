// Commands on password items: add, list, show, edit, rm.
#include <QCoreApplication>

#include "cli/Command.h"
#include "cli/CommandContext.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/PasswordSortOrder.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "state/passwords/GroupRules.h"
#include "state/passwords/PasswordEntryForm.h"

namespace qm::cli {

namespace {

// Feeds both the help texts and the error of typeOption, which walks the same list, so the values
// shown are the ones accepted.
QString typeValues() {
    QStringList known;
    for (const PasswordEntryType type : passwordEntryType::all()) {
        known << passwordEntryType::value(type);
    }
    return known.join(QStringLiteral(", "));
}

// The counterpart for --sort, built from the same list that sortOption searches.
QString sortValues() {
    QStringList known;
    for (const PasswordSortOrder order : passwordSortOrder::all()) {
        known << passwordSortOrder::name(order);
    }
    return known.join(QStringLiteral(", "));
}

// Compares with the stored value of a type, not its display name, and the case must match. Callers
// run this before unlocking, so a mistyped value ends the command before the vault is opened.
PasswordEntryType typeOption(const QString& text) {
    for (const PasswordEntryType type : passwordEntryType::all()) {
        if (passwordEntryType::value(type) == text) {
            return type;
        }
    }
    throw UsageError(
        QCoreApplication::translate("Cli", "unknown --type \"%1\" (one of: %2)").arg(text, typeValues()));
}

// Matches the order's name exactly, as in "createdAtDescending"; anything else, an empty text
// included, is a usage error.
PasswordSortOrder sortOption(const QString& text) {
    for (const PasswordSortOrder order : passwordSortOrder::all()) {
        if (passwordSortOrder::name(order) == text) {
            return order;
        }
    }
    throw UsageError(
        QCoreApplication::translate("Cli", "unknown --sort \"%1\" (one of: %2)").arg(text, sortValues()));
}

// The JSON form shared by list and show. Keys come out in the order they are added here. Notes and
// password are left out on purpose of both uses: show adds them itself, and a listing carries
// neither.
nlohmann::ordered_json entrySummary(const PasswordEntry& entry) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Nine is the eight fixed keys plus "unreadable".
    json.get_ref<nlohmann::ordered_json::object_t&>().reserve(9);  // no copies while it grows
    json["id"] = entry.id.toStdString();
    json["title"] = entry.title.toStdString();
    json["username"] = entry.username.toStdString();
    json["website"] = entry.website.toStdString();
    json["type"] = passwordEntryType::value(entry.type).toStdString();
    json["groupId"] = entry.groupId.toStdString();
    json["createdAt"] = toTimeText(entry.createdAt).toStdString();
    json["updatedAt"] = toTimeText(entry.updatedAt).toStdString();
    // The key is present just for items that could not be read, so a reader of the JSON has to
    // take its absence as false.
    if (entry.unreadable) {
        json["unreadable"] = true;
    }
    return json;
}

// The macro merely marks the text for the translation tools; the lookup happens where the word is
// used. Translating it here would run during static initialisation, before a translator can be
// installed, and the context must stay the one named in those later calls.
const char* const notesWord = QT_TRANSLATE_NOOP("ItemCommands", "备注");

// Without this check the text from standard input would silently replace --notes, since both add
// and edit apply it last. Both call this before unlocking.
void requireOneNotesSource(const ParsedArgs& args) {
    if (args.has(QStringLiteral("notes")) && args.flag(QStringLiteral("notes-stdin"))) {
        throw UsageError(QCoreApplication::translate("Cli", "--notes and --notes-stdin: give one"));
    }
}

// Everything that can be judged from the arguments alone is checked first, then the vault is
// unlocked, and after that the input is read in a fixed order: the secret line, then the notes.
QCoro::Task<int> runAdd(CommandContext& cli, ParsedArgs args) {
    passwordEntryForm::Values values;
    values.title = args.value(QStringLiteral("title"));
    if (values.title.trimmed().isEmpty()) {
        throw UsageError(QCoreApplication::translate("Cli", "add needs --title"));
    }
    // The default takes the same path as a given value, so "website" has to remain one of the
    // known types.
    values.type = typeOption(args.optional(QStringLiteral("type")).value_or(QStringLiteral("website")));
    values.website = args.value(QStringLiteral("url"));
    values.username = args.value(QStringLiteral("username"));
    values.notes = args.value(QStringLiteral("notes"));
    requireOneNotesSource(args);
    co_await cli.unlock();
    // An empty --group means no group, the same as leaving it out. The lookup comes after unlock
    // because it works on the vault's groups, and before the secret is read.
    if (const auto group = args.optional(QStringLiteral("group")); group && !group->isEmpty()) {
        const PasswordGroup found = co_await cli.findGroup(*group);
        values.groupId = found.id;
    }
    values.secret = cli.secret(QCoreApplication::translate("ItemCommands", "密码"));
    if (values.secret.isEmpty() && !args.flag(QStringLiteral("allow-empty"))) {
        // An empty line is more often a script's missing variable than a choice.
        throw Failure(
            QCoreApplication::translate("ItemCommands", "密码为空；确需空密码时请加 --allow-empty"));
    }
    // Has to follow cli.secret, because the notes take all the input that is left and would
    // swallow the password line.
    if (args.flag(QStringLiteral("notes-stdin"))) {
        values.notes = cli.remainingInput(QCoreApplication::translate("ItemCommands", notesWord));
    }
    // The key is available only once unlock has finished. The form values still hold the secret in
    // plain text; the entry built from them is what gets stored.
    const PasswordEntry entry = passwordEntryForm::buildNew(values, cli.auth().masterKey());
    QCoro::Task<> adding = cli.entries().addEntry(entry);
    co_await adding;
    // The id appears after the entry has been added, so a script that captures the output does not
    // get one for an add that threw.
    printOut(entry.id);
    co_return 0;
}

QCoro::Task<int> runList(CommandContext& cli, ParsedArgs args) {
    PasswordSortOrder order = PasswordSortOrder::createdAtDescending;
    // Parsed before unlocking, so an unknown order is reported without opening the vault.
    if (const auto sort = args.optional(QStringLiteral("sort"))) {
        order = sortOption(*sort);
    }
    co_await cli.unlock();
    std::vector<PasswordEntry> entries = co_await cli.storage().getPasswordEntries();
    if (const auto group = args.optional(QStringLiteral("group"))) {
        const PasswordGroup found = co_await cli.findGroup(*group);
        // Compares ids, so it makes no difference whether the group was given by name or by id.
        // Dropping the other entries here means that search and sorting below work on this group
        // alone.
        std::erase_if(entries, [&](const PasswordEntry& entry) { return entry.groupId != found.id; });
    }
    const std::vector<PasswordEntry> visible =
        visiblePasswordEntries(entries, args.value(QStringLiteral("search")), order);
    if (args.flag(QStringLiteral("json"))) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        // One allocation for the whole array instead of repeated growth; an empty result still
        // prints "[]".
        list.get_ref<nlohmann::ordered_json::array_t&>().reserve(visible.size());
        for (const PasswordEntry& entry : visible) {
            list.push_back(entrySummary(entry));
        }
        printOut(QString::fromStdString(list.dump()));
    } else {
        for (const PasswordEntry& entry : visible) {
            // Titles and user names are free text and go through terminalText before they reach
            // the screen; the JSON branch passes them on unchanged.
            printOut(listingLine(QStringLiteral("%1  %2  %3  %4")
                                     .arg(entry.id, terminalText(entry.title), terminalText(entry.username),
                                          passwordEntryType::displayName(entry.type)),
                                 entry));
        }
    }
    // The exit code depends on the unreadable items among those just listed. One that the group or
    // search filter removed is not counted, and the report comes after the listing itself.
    co_return reportUnreadable(unreadableRecords::count(visible), unreadableRecords::items());
}

// Used for both the check of --field and its help text, so a field added here shows up in both;
// cli.fieldOf has to know it as well.
const QStringList showFields = {QStringLiteral("password"), QStringLiteral("username"), QStringLiteral("url"),
                                QStringLiteral("notes"), QStringLiteral("totp")};

QCoro::Task<int> runShow(CommandContext& cli, ParsedArgs args) {
    // --field is a separate path that prints one bare value and returns. It does not look up an
    // entry here but leaves that to fieldOf, since for "totp" the ID names an authenticator entry
    // rather than a password item.
    if (const auto field = args.optional(QStringLiteral("field"))) {
        requireOneOf(QStringLiteral("field"), *field, showFields);
        // The clash is refused before unlocking.
        if (args.flag(QStringLiteral("json")) || args.flag(QStringLiteral("reveal"))) {
            throw UsageError(
                QCoreApplication::translate("Cli", "--field prints one value: not with --json or --reveal"));
        }
        co_await cli.unlock();
        const QString value = co_await cli.fieldOf(args.positional().value(0), *field);
        printValue(value);
        co_return 0;
    }
    co_await cli.unlock();
    const PasswordEntry entry = co_await cli.findEntry(args.positional().value(0));
    // Empty optional means the password was not asked for, which differs from a revealed password
    // that is an empty text: the first prints the mask, the second prints nothing after the label.
    std::optional<QString> secret;
    if (args.flag(QStringLiteral("reveal"))) {
        // Comes before decrypt so that an item marked unreadable is reported as such instead of
        // failing inside the decryption.
        requireReadable(entry);
        secret = EncryptionService::decrypt(entry.encryptedPassword, *cli.auth().masterKey());
    }
    if (args.flag(QStringLiteral("json"))) {
        nlohmann::ordered_json json = entrySummary(entry);
        // The notes key is always present here: null when the item has no notes, a string
        // otherwise. The text output below shows an empty line in both cases of missing and empty
        // notes.
        json["notes"] =
            entry.notes ? nlohmann::ordered_json(entry.notes->toStdString()) : nlohmann::ordered_json();
        // The password key exists only with --reveal; without it the JSON has no placeholder to
        // mistake for a value.
        if (secret) {
            json["password"] = secret->toStdString();
        }
        printOut(QString::fromStdString(json.dump()));
        co_return 0;
    }
    // Needed just for the text form, which shows the group's name where the JSON gives its id.
    const std::vector<PasswordGroup> groups = co_await cli.allGroups();
    printOut(QCoreApplication::translate("ItemCommands", "标题: ") + terminalText(entry.title));
    printOut(QCoreApplication::translate("ItemCommands", "类型: ") +
             passwordEntryType::displayName(entry.type));
    printOut(QCoreApplication::translate("ItemCommands", "网址: ") + terminalText(entry.website));
    printOut(QCoreApplication::translate("ItemCommands", "用户名: ") + terminalText(entry.username));
    // The mask has a fixed length, so it says nothing about how long the password is or whether it
    // is empty.
    printOut(QCoreApplication::translate("ItemCommands", "密码: ") +
             (secret ? terminalText(*secret) : QStringLiteral("••••••••")));
    printOut(QCoreApplication::translate("ItemCommands", "备注: ") +
             terminalText(entry.notes.value_or(QString())));
    printOut(QCoreApplication::translate("ItemCommands", "分组: ") +
             terminalText(groupRules::nameOf(groups, entry.groupId)));
    printOut(QCoreApplication::translate("ItemCommands", "创建时间: ") + toTimeText(entry.createdAt));
    printOut(QCoreApplication::translate("ItemCommands", "更新时间: ") + toTimeText(entry.updatedAt));
    co_return 0;
}

// Loads the item into form values, lays the given options over them and saves only if something
// differs. Options that were not given keep the stored values.
QCoro::Task<int> runEdit(CommandContext& cli, ParsedArgs args) {
    // Held as an optional so that a bad --type is refused before unlocking, while a missing one
    // can later fall back to the item's own type.
    std::optional<PasswordEntryType> type;
    if (const auto typeText = args.optional(QStringLiteral("type"))) {
        type = typeOption(*typeText);
    }
    requireOneNotesSource(args);
    co_await cli.unlock();
    const PasswordEntry entry = co_await cli.findEntry(args.positional().value(0));
    // The secret is sealed again on every save, as the edit form does.
    const bool newSecret = args.flag(QStringLiteral("secret-stdin"));
    // An item whose secret does not open may still be given a new one.
    const QString stored = newSecret && entry.unreadable
                               ? QString()
                               : EncryptionService::decrypt(entry.encryptedPassword, *cli.auth().masterKey());
    // A copy of the values as they were, kept for the comparison further down. It includes the
    // decrypted secret, so a new password equal to the old one counts as no change.
    const passwordEntryForm::Values before = passwordEntryForm::Values::of(entry, stored);
    passwordEntryForm::Values values = before;
    if (newSecret) {
        // The secret line must be read before the notes, which take the rest of the input.
        values.secret = cli.secret(QCoreApplication::translate("ItemCommands", "新密码"));
    }
    // value_or separates an option that was left out from one given as empty text: without --notes
    // the old notes stay, while an empty --notes clears them.
    values.title = args.optional(QStringLiteral("title")).value_or(values.title);
    values.website = args.optional(QStringLiteral("url")).value_or(values.website);
    values.username = args.optional(QStringLiteral("username")).value_or(values.username);
    values.notes = args.optional(QStringLiteral("notes")).value_or(values.notes);
    if (args.flag(QStringLiteral("notes-stdin"))) {
        values.notes = cli.remainingInput(QCoreApplication::translate("ItemCommands", notesWord));
    }
    values.type = type.value_or(values.type);
    // Three cases: no --group keeps the current group, an empty one removes the item from its
    // group, and any other text is looked up and stored as an id.
    if (const auto group = args.optional(QStringLiteral("group"))) {
        if (group->isEmpty()) {
            values.groupId.reset();  // back to no group
        } else {
            // Awaited into a named local: GCC 12 corrupts the heap when the
            // await sits inside a conditional expression.
            const PasswordGroup found = co_await cli.findGroup(*group);
            values.groupId = found.id;
        }
    }
    // An unreadable item is saved even when the values compare equal. For such an item the old
    // secret was taken as empty, so an empty new one would look like no change, and the stored
    // form that cannot be opened would remain.
    if (values == before && !entry.unreadable) {
        // Nothing changed: the item keeps its update time and its stored form.
        printOut(entry.id);
        co_return 0;
    }
    // Built from the original entry together with the new values, and encrypted with the key that
    // unlock made available.
    const PasswordEntry updated = passwordEntryForm::buildEdited(entry, values, cli.auth().masterKey());
    QCoro::Task<> saving = cli.entries().updateEntry(updated);
    co_await saving;
    printOut(updated.id);
    co_return 0;
}

QCoro::Task<int> runRemove(CommandContext& cli, ParsedArgs args) {
    co_await cli.unlock();
    // Turns the id, title or start of an id into one entry, so the deletion and the notice both
    // use its full id.
    const PasswordEntry entry = co_await cli.findEntry(args.positional().value(0));
    const bool pastBin = args.flag(QStringLiteral("forever"));
    // Only the chosen call is made. Its task is stored first and awaited in a statement of its
    // own, which keeps the await out of the conditional expression that the note in runEdit warns
    // about.
    QCoro::Task<> deleting =
        pastBin ? cli.entries().deleteEntryForever(entry.id) : cli.entries().deleteEntry(entry.id);
    co_await deleting;
    printNotice(pastBin ? QCoreApplication::translate("ItemCommands", "已永久删除: ") + entry.id
                        : QCoreApplication::translate("ItemCommands", "已移到回收站: ") + entry.id);
    co_return 0;
}

}  // namespace

// Builds the table entries that tie each command's name, help and options to its handler. The
// option names are plain strings that the handlers ask for again, so a rename here must be made
// there too, or the option would be accepted and have no effect.
QList<Command> itemCommands() {
    // Phrases used by several commands are translated once here. This one also fills the %1 of
    // longer texts, as in "only the items of this group (%1)", so it has to read well inside a
    // sentence.
    const QString group = QCoreApplication::translate("Cli", "the group's name or id");
    const QString secretNote =
        QCoreApplication::translate("Cli", "The secret is the input line after the master password.");
    const QString notesStdin = QCoreApplication::translate(
        "Cli", "read the notes from the rest of the input, after the secret lines (any length, any lines)");
    const QString named =
        QCoreApplication::translate("Cli", "ID may be the id, the exact title or any unique start of the id");
    // The order of this list is the order in which the manual page and the completion scripts
    // present the commands. The values offered for --type, --sort and --field are filled in from
    // the lists the checks use.
    return {
        {QStringLiteral("add"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli", "add a password item; prints its id. ") + secretNote,
         {{"title", "T", QCoreApplication::translate("Cli", "title (required)")},
          {"type", "TYPE",
           QCoreApplication::translate("Cli", "one of: %1 (default website)").arg(typeValues())},
          {"url", "U", QCoreApplication::translate("Cli", "address")},
          {"username", "N", QCoreApplication::translate("Cli", "user name")},
          {"notes", "X", QCoreApplication::translate("Cli", "notes")},
          {"notes-stdin", {}, notesStdin},
          {"group", "NAME", group},
          {"allow-empty", {}, QCoreApplication::translate("Cli", "accept an empty password line")}},
         &runAdd},
        {QStringLiteral("list"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli", "list password items (id, title, user name, type)"),
         {{"group", "NAME",
           QCoreApplication::translate("Cli", "only the items of this group (%1)").arg(group)},
          {"search", "TEXT",
           QCoreApplication::translate("Cli",
                                       "only items whose title, address or user name contain the text")},
          {"sort", "ORDER",
           QCoreApplication::translate("Cli", "one of: %1 (default createdAtDescending)").arg(sortValues())},
          {"json", {}, QCoreApplication::translate("Cli", "print a JSON array")}},
         &runList},
        {QStringLiteral("show"),
         QStringLiteral("ID"),
         1,
         1,
         QCoreApplication::translate("Cli", "show one item; ") + named,
         {{"reveal", {}, QCoreApplication::translate("Cli", "include the password")},
          {"json", {}, QCoreApplication::translate("Cli", "print a JSON object")},
          {"field", "FIELD",
           QCoreApplication::translate(
               "Cli",
               "print only this value: one of: %1 (totp: ID names an authenticator entry; its current code)")
               .arg(showFields.join(QStringLiteral(", ")))}},
         &runShow},
        {QStringLiteral("edit"),
         QStringLiteral("ID"),
         1,
         1,
         QCoreApplication::translate("Cli", "change the given fields of an item; ") + named,
         {{"title", "T", QCoreApplication::translate("Cli", "title")},
          {"url", "U", QCoreApplication::translate("Cli", "address")},
          {"username", "N", QCoreApplication::translate("Cli", "user name")},
          {"notes", "X", QCoreApplication::translate("Cli", "notes (empty: none)")},
          {"notes-stdin", {}, notesStdin},
          {"type", "TYPE", QCoreApplication::translate("Cli", "one of: %1").arg(typeValues())},
          {"group", "NAME", QCoreApplication::translate("Cli", "%1 (empty: no group)").arg(group)},
          {"secret-stdin",
           {},
           QCoreApplication::translate("Cli",
                                       "read a new password from the line after the master password")}},
         &runEdit},
        {QStringLiteral("rm"),
         QStringLiteral("ID"),
         1,
         1,
         QCoreApplication::translate("Cli",
                                     "move an item to the recycle bin (trash restore puts it back); ") +
             named,
         {{"forever",
           {},
           QCoreApplication::translate("Cli", "delete it for good, with its history, past the recycle bin")}},
         &runRemove},
    };
}

}  // namespace qm::cli
