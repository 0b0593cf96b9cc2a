#!/usr/bin/env python3
"""Fails when a Chinese string literal is shown to the user without a translation call.

Every text a person reads goes through tr(), QCoreApplication::translate() or, for
constants, QT_TRANSLATE_NOOP(), so that lupdate finds it and an installed translation
reaches it. Log lines keep the language they were written in: a literal handed to a
log call (log().i(...), _log.e(...)) passes. Stored texts and log lines built before the
call are named one by one in the allow-list (path, a tab, the literal as written).

    check_translated.py ROOT [ALLOW_LIST]
"""
import re
import sys
from pathlib import Path

FOLDERS = ("ui", "state", "core", "cli", "app")
CJK = re.compile("[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]")
TRANSLATING = {"tr", "translate", "QT_TRANSLATE_NOOP", "QT_TRANSLATE_NOOP3", "QT_TR_NOOP"}
WRAPPERS = {"QStringLiteral", "QString", "fromUtf8", "QLatin1String", "QStringView"}
LOG_CALLS = {"d", "i", "w", "e"}
STRING_START = re.compile(r'(?:u8|u|U|L)?R?"')


def digit_separator(text, i):
    """A quote inside a number (1'000) rather than a character literal (u'x')."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_'"):
        j -= 1
    return j < i and text[j].isdigit()


def lex(text):
    """Code with comments and literal contents blanked, and the string literals' spans."""
    code = list(text)
    literals = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            code[i:end] = " " * (end - i)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            code[i:end] = [ch if ch == "\n" else " " for ch in text[i:end]]
            i = end
        elif c == "'" and not digit_separator(text, i):
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif (c == '"' or c in "uULR") and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = STRING_START.match(text, i)
            if not m:
                i += 1
                continue
            start = m.end()
            if "R" in m.group(0):
                delim = text[start : text.index("(", start)]
                end = text.index(")" + delim + '"', start) + len(delim) + 2
                body = text[start + len(delim) + 1 : end - len(delim) - 2]
            else:
                j = start
                while text[j] != '"':
                    j += 2 if text[j] == "\\" else 1
                end = j + 1
                body = text[start:j]
            code[start : end - 1] = [ch if ch == "\n" else " " for ch in text[start : end - 1]]
            literals.append((i, end, body))
            i = end
        else:
            i += 1
    return "".join(code), literals


def enclosing_calls(code, pos):
    """Names of the calls whose parentheses hold pos, innermost first."""
    names, depth = [], 0
    for j in range(pos - 1, -1, -1):
        ch = code[j]
        if ch in ")]}":
            depth += 1
        elif ch in "([{":
            if depth:
                depth -= 1
                continue
            if ch != "(":
                return names
            m = re.search(r"([\w]+)\s*$", code[:j])
            name = m.group(1) if m else ""
            before = code[: m.start()].rstrip() if m else ""
            names.append((name, before.endswith(".") or before.endswith("->")))
        elif ch == ";":
            return names
    return names


def problems(root, allowed):
    found = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            text = path.read_text(encoding="utf-8")
            code, literals = lex(text)
            for start, end, body in literals:
                if not CJK.search(body) or (rel, body) in allowed:
                    continue
                calls = enclosing_calls(code, start)
                while calls and calls[0][0] in WRAPPERS:
                    calls = calls[1:]
                if calls and calls[0][0] in TRANSLATING:
                    continue
                if any(name in LOG_CALLS and method for name, method in calls):
                    continue
                line = text.count("\n", 0, start) + 1
                found.append(f'{rel}:{line}: "{body}" is shown without a translation call')
    return found


def main():
    root = Path(sys.argv[1])
    allowed = set()
    if len(sys.argv) > 2:
        for entry in Path(sys.argv[2]).read_text(encoding="utf-8").splitlines():
            if entry.strip() and not entry.startswith("#"):
                path, body = entry.split("\t", 1)
                allowed.add((path, body))
    found = problems(root, allowed)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
