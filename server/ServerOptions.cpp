/*
 * Turns the command line and environment into one checked ServerOptions, or throws an OptionsError
 * whose text is meant for the operator. Parsing has two stages: a loop collects the options in
 * whatever order they come, converting sizes, counts and addresses at once, and then the
 * combinations are checked, such as certificate with key or an authentication type with its own
 * options. Secrets are read last, from a file or the environment, once the type they belong to is
 * known. Help and version return from inside the loop, and restore returns before the checks that
 * concern serving.
 */
#include "server/ServerOptions.h"

#include <QFile>
#include <QStandardPaths>
#include <algorithm>

namespace qm::server {

namespace {

// The secret on the first line of a file, or from the environment variable.
QByteArray readSecret(const QString& file, const QProcessEnvironment& environment, const char* variable,
                      const char* option) {
    QByteArray secret;
    // A named file wins; the environment variable is then not looked at, even when the file turns
    // out to be empty.
    if (!file.isEmpty()) {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly)) {
            throw OptionsError(QStringLiteral("cannot read %1 %2: %3")
                                   .arg(QLatin1String(option), file, input.errorString()));
        }
        // Reads at most 65536 bytes, so a large file without line ends is not loaded whole.
        secret = input.readLine(64 * 1024);
    } else {
        secret = environment.value(QLatin1String(variable)).toUtf8();
    }
    // One final line end belongs to the file or the shell, not to the secret.
    if (secret.endsWith('\n')) {
        // "abc\r\n" loses two bytes and "abc\n" one. Just one line end goes: a second one in an
        // environment value remains and is refused below as a control character.
        secret.chop(secret.endsWith("\r\n") ? 2 : 1);
    }
    // The messages below name the source of the secret through this text and never quote the
    // secret itself.
    const QString where = file.isEmpty() ? QLatin1String(variable) : file;
    if (secret.isEmpty()) {
        throw OptionsError(QStringLiteral("no secret: give %1 FILE (its first line) or set %2")
                               .arg(QLatin1String(option), QLatin1String(variable)));
    }
    // What follows could never match: clients send no byte-order mark, and
    // header values lose their outer spaces on the way.
    if (secret.startsWith("\xEF\xBB\xBF")) {
        throw OptionsError(
            QStringLiteral("the secret in %1 starts with a byte-order mark; save it without one").arg(where));
    }
    // Must come before the two tests below, so that a secret made of spaces or tabs gets this
    // message. trimmed() drops tabs as well as spaces.
    if (secret.trimmed().isEmpty()) {
        throw OptionsError(QStringLiteral("the secret in %1 is only spaces").arg(where));
    }
    // The cast matters where char is signed: the bytes of a UTF-8 letter such as é would be
    // negative there and count as below 0x20.
    if (std::any_of(secret.begin(), secret.end(), [](char c) { return uchar(c) < 0x20 || c == 0x7f; })) {
        throw OptionsError(QStringLiteral("the secret in %1 holds a control character").arg(where));
    }
    // Control characters are already ruled out, so all that trimmed() can still remove here is
    // spaces.
    if (secret.trimmed() != secret) {
        throw OptionsError(QStringLiteral("the secret in %1 begins or ends with a space").arg(where));
    }
    return secret;
}

// Splits at the last colon because an IPv6 address has colons of its own: "[::1]:8787" gives host
// "::1", its brackets removed, and port 8787. Sets the options only after everything has been
// accepted.
void parseListen(const QString& text, ServerOptions& options) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    QString host = colon < 0 ? QString() : text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    bool ok = false;
    // Without a colon ok stays false and the text is refused below. toUInt also clears ok for an
    // empty, negative or non-numeric port.
    const uint port = colon < 0 ? 0 : text.mid(colon + 1).toUInt(&ok);
    QHostAddress address;
    // The range test protects the cast to quint16 below, which would turn 65537 into 1. setAddress
    // takes numeric addresses and looks up no names, so "localhost:8787" is refused.
    if (!ok || port > 65535 || !address.setAddress(host)) {
        throw OptionsError(
            QStringLiteral("--listen wants ADDRESS:PORT, for example 127.0.0.1:8787 or [::]:8787; got %1")
                .arg(text));
    }
    // "::" means every address, IPv4 included (Qt would listen on IPv6 only).
    options.address =
        address == QHostAddress(QHostAddress::AnyIPv6) ? QHostAddress(QHostAddress::Any) : address;
    options.port = quint16(port);
    options.listenGiven = true;
}

// Reads a size with an optional unit in either case: "64M" and "64m" both give 64 * 1048576 =
// 67108864 bytes. A number without a unit counts bytes.
qint64 parseSize(const QString& text) {
    static const QList<QPair<QChar, qint64>> units{{QLatin1Char('K'), 1024LL},
                                                   {QLatin1Char('M'), 1024LL * 1024},
                                                   {QLatin1Char('G'), 1024LL * 1024 * 1024}};
    QString digits = text.trimmed().toUpper();
    qint64 unit = 1;
    for (const auto& [letter, factor] : units) {
        if (digits.endsWith(letter)) {
            digits.chop(1);
            unit = factor;
        }
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // The upper bound is 2^40 bytes. Dividing it by the unit, instead of multiplying the value
    // first, keeps the test free of overflow: with G the limit is 1024, so 1024G passes and 1025G
    // is refused.
    if (!ok || value < 1 || value > (qint64(1) << 40) / unit) {
        throw OptionsError(QStringLiteral("--max-body-size wants a size such as 64M; got %1").arg(text));
    }
    return value * unit;
}

// Both bounds are inclusive. The option name is passed in just for the message.
int parseCount(const QString& text, const char* option, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt clears ok for a number too large for an int as well as for text that is no number, so
    // overflow is refused like a typing error.
    if (!ok || value < low || value > high) {
        throw OptionsError(QStringLiteral("%1 wants a number from %2 to %3; got %4")
                               .arg(QLatin1String(option))
                               .arg(low)
                               .arg(high)
                               .arg(text));
    }
    return value;
}

}  // namespace

// The generic data location is not specific to an application, so the program's own folder name is
// appended here.
QString defaultDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quillmere-sync-server");
}

// The defaults in this text are written out by hand, not taken from ServerOptions, so a changed
// default or a new option has to be entered here too.
QString serverUsage() {
    return QStringLiteral(
        "Usage: quillmere-sync-server [OPTIONS]\n"
        "       quillmere-sync-server restore N [--data DIR]\n"
        "\n"
        "Keeps the encrypted vault document that Quillmere uploads and serves it back:\n"
        "POST PATH stores an upload, GET PATH answers the current document (204 before\n"
        "the first upload), GET PATH/history lists the kept uploads, newest first, each\n"
        "with its number n, and GET PATH/history/N answers upload N. `restore N` makes\n"
        "upload N current again, as a new upload. An upload keeps its number for good.\n"
        "\n"
        "Every answer about the document carries its ETag. An upload whose If-Match\n"
        "names another document, or that sends If-None-Match: * while one is stored, is\n"
        "refused with 412: Quillmere sends these, so no device replaces an upload it has\n"
        "not seen. Wrong credentials are answered 401 after a delay that doubles from\n"
        "0.25 s to 8 s per address (and, past 20, for all addresses together), forgotten\n"
        "after 15 quiet minutes; the right credential is never delayed or refused. Two\n"
        "uploads are taken at once; another gets 503 with Retry-After.\n"
        "\n"
        "  --listen ADDR:PORT       address to listen on (default 127.0.0.1:8787; this\n"
        "                           machine only unless another address is named;\n"
        "                           [::]:PORT is every IPv4 and IPv6 address)\n"
        "  --data DIR               data folder (default ~/.local/share/quillmere-sync-server)\n"
        "  --path PATH              endpoint path (default /api/v1/sync)\n"
        "  --auth bearer --token-file FILE\n"
        "  --auth basic --user NAME --password-file FILE\n"
        "  --auth custom --header NAME --header-value-file FILE\n"
        "                           how clients authenticate; a FILE's first line is the\n"
        "                           secret, or it comes from QUILLMERE_SYNC_TOKEN,\n"
        "                           QUILLMERE_SYNC_PASSWORD or QUILLMERE_SYNC_HEADER_VALUE\n"
        "  --no-auth                serve without authentication (loopback addresses only)\n"
        "  --cert FILE --key FILE   serve HTTPS with this PEM certificate chain and key\n"
        "  --keep N                 uploads kept as history (default 20)\n"
        "  --max-body-size SIZE     largest upload accepted, e.g. 64M (default 64M)\n"
        "  --idle-timeout SECONDS   answer 408 to a client silent this long (default 60)\n"
        "  --head-timeout SECONDS   answer 408 when a request head takes longer (default 10);\n"
        "                           a kept-alive connection closes after as long without a request\n"
        "  --request-timeout SECONDS  cut a request off after this long in all (default 300)\n"
        "  --max-connections N      open connections at most (default 512, fewer when the\n"
        "                           open-file limit is lower); more are closed at once\n"
        "  --max-connections-per-address N  the same from one address (default 32)\n"
        "  --help, --version\n");
}

// Authentication options are gathered in local variables first, since --auth may come after the
// options that belong to it. Only the chosen type's values are copied into the result.
ServerOptions parseServerOptions(const QStringList& arguments, const QProcessEnvironment& environment) {
    ServerOptions options;
    QString authType;
    QString tokenFile;
    QString passwordFile;
    QString headerValueFile;
    QString user;
    QString headerName;
    bool pathGiven = false;

    QStringList args = arguments;
    // Recognised only as the first argument; further back the word is reported as an unknown
    // option.
    if (!args.isEmpty() && args.front() == QLatin1String("restore")) {
        options.command = ServerOptions::Command::restore;
        args.removeFirst();
        // An option in place of the number gets a message of its own. Other wrong texts, such as
        // "0" or "-5", are refused by parseCount.
        if (args.isEmpty() || args.front().startsWith(QLatin1String("--"))) {
            throw OptionsError(
                QStringLiteral("restore wants the number of an upload, as GET PATH/history lists it"));
        }
        options.restoreNumber = parseCount(args.takeFirst(), "restore", 1, 999999999);
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i];
        std::optional<QString> inlineValue;
        // Splits "--name=value" at the first equals sign, so later ones stay in the value:
        // "--path=/a=b" gives "/a=b". Arguments without the two dashes are left whole.
        if (const qsizetype equals = name.indexOf(QLatin1Char('='));
            name.startsWith(QLatin1String("--")) && equals > 0) {
            inlineValue = name.mid(equals + 1);
            name = name.left(equals);
        }
        // Fetches the value of the current option, inline or from the next argument. The second
        // way advances i, so a branch must call this at most once, and an option without a value
        // must not call it. The next argument is taken as it is, even when it begins with dashes.
        const auto value = [&]() -> QString {
            if (inlineValue) {
                return *inlineValue;
            }
            if (i + 1 >= args.size()) {
                throw OptionsError(QStringLiteral("%1 wants a value").arg(name));
            }
            return args[++i];
        };
        const bool serveOnly = name != QLatin1String("--data") && name != QLatin1String("--keep") &&
                               name != QLatin1String("--help") && name != QLatin1String("--version");
        // Tested before the option is handled, so an unsuitable option is named even when its
        // value is missing.
        if (options.command == ServerOptions::Command::restore && serveOnly) {
            throw OptionsError(QStringLiteral("restore takes only --data and --keep; not %1").arg(name));
        }
        // Returns at once: later arguments are not read and none of the checks after the loop run,
        // so help works without any authentication options. A mistake earlier on the line has
        // already thrown.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            options.command = ServerOptions::Command::help;
            return options;
        } else if (name == QLatin1String("--version")) {
            options.command = ServerOptions::Command::version;
            return options;
        } else if (name == QLatin1String("--listen")) {
            parseListen(value(), options);
        } else if (name == QLatin1String("--data")) {
            options.dataFolder = value();
        } else if (name == QLatin1String("--path")) {
            // Kept as bytes, since it has to match the path bytes of a request. pathGiven limits
            // the strict check below to a path from the command line.
            options.path = value().toUtf8();
            pathGiven = true;
        } else if (name == QLatin1String("--auth")) {
            authType = value();
        } else if (name == QLatin1String("--token-file")) {
            tokenFile = value();
        } else if (name == QLatin1String("--user")) {
            user = value();
        } else if (name == QLatin1String("--password-file")) {
            passwordFile = value();
        } else if (name == QLatin1String("--header")) {
            headerName = value();
        } else if (name == QLatin1String("--header-value-file")) {
            headerValueFile = value();
        } else if (name == QLatin1String("--no-auth")) {
            options.noAuth = true;
        } else if (name == QLatin1String("--cert")) {
            options.certificateFile = value();
        } else if (name == QLatin1String("--key")) {
            options.keyFile = value();
        } else if (name == QLatin1String("--keep")) {
            // At least one upload has to be kept, so zero is refused.
            options.keep = parseCount(value(), "--keep", 1, 10000);
        } else if (name == QLatin1String("--max-body-size")) {
            options.limits.maxBodyBytes = parseSize(value());
        } else if (name == QLatin1String("--idle-timeout")) {
            // The upper bound of 86400 seconds is one day.
            options.limits.idleTimeout =
                std::chrono::seconds(parseCount(value(), "--idle-timeout", 1, 86400));
        } else if (name == QLatin1String("--request-timeout")) {
            options.limits.requestTimeout =
                std::chrono::seconds(parseCount(value(), "--request-timeout", 1, 86400));
        } else if (name == QLatin1String("--head-timeout")) {
            options.limits.headTimeout = std::chrono::seconds(parseCount(value(), "--head-timeout", 1, 3600));
        } else if (name == QLatin1String("--max-connections")) {
            options.maxConnections = parseCount(value(), "--max-connections", 1, 1000000);
        } else if (name == QLatin1String("--max-connections-per-address")) {
            options.maxConnectionsPerAddress =
                parseCount(value(), "--max-connections-per-address", 1, 1000000);
        } else if (name == QLatin1String("--token") || name == QLatin1String("--password")) {
            throw OptionsError(
                QStringLiteral("secrets are never taken from the command line (other users can "
                               "read it): use %1-file FILE or the environment")
                    .arg(name));
        } else {
            throw OptionsError(QStringLiteral("unknown option %1 (see --help)").arg(name));
        }
    }
    // Also reached by an explicit empty value such as "--data=".
    if (options.dataFolder.isEmpty()) {
        options.dataFolder = defaultDataFolder();
    }
    // A restore serves nothing, so it needs no path, certificate or authentication, and leaves
    // before they are demanded.
    if (options.command == ServerOptions::Command::restore) {
        return options;
    }

    // A client sends the path as it is, so "." or ".." segments, empty ones
    // or escapes would name a path no request ever carries.
    const QList<QByteArray> segments = options.path.mid(1).split('/');
    const bool unreachable = std::any_of(segments.begin(), segments.end() - 1,
                                         [](const QByteArray& segment) { return segment.isEmpty(); }) ||
                             std::any_of(segments.begin(), segments.end(), [](const QByteArray& segment) {
                                 return segment == "." || segment == "..";
                             });
    if (pathGiven &&
        (!options.path.startsWith('/') || options.path.contains('?') || options.path.contains('#') ||
         options.path.contains(' ') || options.path.contains('%') || unreachable)) {
        throw OptionsError(QStringLiteral(
            "--path wants an absolute path such as /api/v1/sync, without . or .. or // in it"));
    }
    // "/api/v1/sync/" becomes "/api/v1/sync". The size test keeps the path "/" from becoming
    // empty.
    while (options.path.size() > 1 && options.path.endsWith('/')) {
        options.path.chop(1);
    }
    // Unequal exactly when one of the two is given without the other; both or neither pass.
    if (options.certificateFile.isEmpty() != options.keyFile.isEmpty()) {
        throw OptionsError(QStringLiteral("--cert and --key go together"));
    }

    // Options of another type are an error instead of being ignored: "--auth bearer --user anna"
    // reports that --user belongs to --auth basic.
    const auto refuseStray = [](bool given, const char* option, const char* type) {
        if (given) {
            throw OptionsError(
                QStringLiteral("%1 belongs to --auth %2").arg(QLatin1String(option), QLatin1String(type)));
        }
    };
    // The stray options are tested first, so a lone --token-file is answered with the type it
    // belongs to, not with the general refusal to serve without authentication.
    if (authType.isEmpty()) {
        refuseStray(!tokenFile.isEmpty(), "--token-file", "bearer");
        refuseStray(!user.isEmpty() || !passwordFile.isEmpty(), "--user/--password-file", "basic");
        refuseStray(!headerName.isEmpty() || !headerValueFile.isEmpty(), "--header/--header-value-file",
                    "custom");
        if (!options.noAuth) {
            throw OptionsError(QStringLiteral(
                "refusing to serve without authentication: give --auth bearer|basic|custom (see --help), "
                "or --no-auth on a loopback address"));
        }
        // Can be decided only after the loop, since --listen may follow --no-auth on the command
        // line.
        if (!options.address.isLoopback()) {
            throw OptionsError(
                QStringLiteral("--no-auth is accepted only on a loopback address (127.0.0.1, ::1); "
                               "%1 is reachable from other machines")
                    .arg(options.address.toString()));
        }
        return options;
    }
    if (options.noAuth) {
        throw OptionsError(QStringLiteral("--no-auth and --auth exclude each other"));
    }
    if (authType == QLatin1String("bearer")) {
        refuseStray(!user.isEmpty() || !passwordFile.isEmpty(), "--user/--password-file", "basic");
        refuseStray(!headerName.isEmpty() || !headerValueFile.isEmpty(), "--header/--header-value-file",
                    "custom");
        options.auth.type = AuthSettings::Type::bearer;
        // The file may be left out: readSecret then turns to the environment variable and throws
        // when that gives nothing either.
        options.auth.secret =
            readSecret(tokenFile, environment, ServerOptions::tokenVariable, "--token-file");
    } else if (authType == QLatin1String("basic")) {
        refuseStray(!tokenFile.isEmpty(), "--token-file", "bearer");
        refuseStray(!headerName.isEmpty() || !headerValueFile.isEmpty(), "--header/--header-value-file",
                    "custom");
        // Basic credentials are sent as user and password joined by a colon and are split at the
        // first one, so a colon in the user name would shift part of it into the password.
        if (user.isEmpty() || user.contains(QLatin1Char(':'))) {
            throw OptionsError(QStringLiteral("--auth basic wants --user NAME (without a colon)"));
        }
        options.auth.type = AuthSettings::Type::basic;
        options.auth.user = user.toUtf8();
        options.auth.secret =
            readSecret(passwordFile, environment, ServerOptions::passwordVariable, "--password-file");
    } else if (authType == QLatin1String("custom")) {
        refuseStray(!tokenFile.isEmpty(), "--token-file", "bearer");
        refuseStray(!user.isEmpty() || !passwordFile.isEmpty(), "--user/--password-file", "basic");
        // toLatin1 puts a question mark in place of a character outside Latin-1, and the test
        // below refuses that, so no altered name gets through.
        const QByteArray header = headerName.toLatin1();
        // Narrower than the header names HTTP permits: only letters, digits, "-" and "_". The
        // empty name needs its own test because all_of accepts an empty range.
        const bool token = !header.isEmpty() && std::all_of(header.begin(), header.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '_';
        });
        // These two headers describe the body of a request, so they cannot carry a credential as
        // well. The comparison ignores case, as header names do.
        if (!token || header.compare("content-type", Qt::CaseInsensitive) == 0 ||
            header.compare("content-length", Qt::CaseInsensitive) == 0) {
            throw OptionsError(QStringLiteral("--auth custom wants --header NAME, for example X-Sync-Key"));
        }
        options.auth.type = AuthSettings::Type::custom;
        options.auth.headerName = header;
        options.auth.secret = readSecret(headerValueFile, environment, ServerOptions::headerValueVariable,
                                         "--header-value-file");
    } else {
        // The type is compared exactly, so "Bearer" with a capital letter ends here too.
        throw OptionsError(QStringLiteral("--auth wants bearer, basic or custom; got %1").arg(authType));
    }
    return options;
}

}  // namespace qm::server
