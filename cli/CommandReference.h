#pragma once

#include <QList>
#include <QString>

#include "cli/Command.h"

namespace qm::cli {

// Texts made from the one command table, so that the help, the shell
// completions and the manual page always name the same commands and options.
namespace commandReference {

// Options every command takes (--data-dir, --wait, --quiet, --help, --version).
QList<Option> globalOptions();

// The completion script for "bash", "zsh" or "fish"; empty for another shell.
QString completionScript(const QString& shell, const QList<Command>& commands);

// The manual page, in roff (man(7)).
QString manualPage(const QList<Command>& commands, const QString& version);

}  // namespace commandReference
}  // namespace qm::cli
