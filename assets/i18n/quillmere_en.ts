<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AuthService</name>
    <message>
        <source>主密码已在另一个程序中更改，此处已锁定，请用新的主密码重新解锁</source>
        <translation>The master password was changed in another program, so Quillmere is locked here. Unlock with the new master password.</translation>
    </message>
</context>
<context>
    <name>BackupCommands</name>
    <message>
        <source>导入失败: </source>
        <translation>Import failed: </translation>
    </message>
</context>
<context>
    <name>BackupFlows</name>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation>Unlock Quillmere first</translation>
    </message>
    <message>
        <source>不能把备份写入数据目录: </source>
        <translation>A backup cannot be written into the data folder: </translation>
    </message>
    <message>
        <source>文件已存在，未覆盖: </source>
        <translation>The file already exists and was not overwritten: </translation>
    </message>
    <message>
        <source>不是有效的 JSON 对象</source>
        <translation>Not a valid JSON object</translation>
    </message>
    <message>
        <source>备份文件</source>
        <translation>Backup file</translation>
    </message>
    <message>
        <source>备份导出成功！</source>
        <translation>Backup exported.</translation>
    </message>
    <message>
        <source>导出失败: </source>
        <translation>Export failed: </translation>
    </message>
    <message>
        <source>（合并前的数据已备份到 %1）</source>
        <translation> (the data before the merge was backed up to %1)</translation>
    </message>
    <message>
        <source>导入失败: </source>
        <translation>Import failed: </translation>
    </message>
</context>
<context>
    <name>BackupHelper</name>
    <message>
        <source>请输入导出此备份时使用的密码</source>
        <translation>Enter the password used when this backup was exported</translation>
    </message>
    <message>
        <source>输入备份密码</source>
        <translation>Enter backup password</translation>
    </message>
    <message>
        <source>正在导出备份...</source>
        <translation>Exporting backup...</translation>
    </message>
    <message>
        <source>选择 Quillmere 备份文件</source>
        <translation>Choose a Quillmere backup file</translation>
    </message>
    <message>
        <source>正在导入备份...</source>
        <translation>Importing backup...</translation>
    </message>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation>Unlock Quillmere first</translation>
    </message>
</context>
<context>
    <name>BackupPasswordRequired</name>
    <message>
        <source>请输入导出此备份时使用的密码</source>
        <translation>Enter the password used when this backup was exported</translation>
    </message>
</context>
<context>
    <name>BackupService</name>
    <message>
        <source>旧备份无法使用当前密钥解密，且缺少加密盐；请在原设备恢复后重新导出备份</source>
        <translation>This old backup cannot be decrypted with the current key and has no encryption salt. Restore it on the original device and export a new backup.</translation>
    </message>
    <message>
        <source>备份密码不正确或备份文件已损坏</source>
        <translation>Wrong backup password, or the backup file is damaged</translation>
    </message>
    <message>
        <source>备份文件校验和不匹配，文件可能已损坏</source>
        <translation>The backup file&apos;s checksum does not match; the file may be damaged</translation>
    </message>
    <message>
        <source>不支持的备份数据版本</source>
        <translation>Unsupported backup data version</translation>
    </message>
    <message>
        <source>备份中的 %1 必须是列表</source>
        <translation>%1 in the backup must be a list</translation>
    </message>
    <message>
        <source>备份加密盐格式错误</source>
        <translation>The backup&apos;s encryption salt is malformed</translation>
    </message>
    <message>
        <source>无法获取加密盐，请先设置主密码</source>
        <translation>The encryption salt is not available. Set a master password first.</translation>
    </message>
    <message>
        <source>不支持的备份版本</source>
        <translation>Unsupported backup version</translation>
    </message>
    <message>
        <source>不是有效的 Quillmere 加密备份</source>
        <translation>Not a valid Quillmere encrypted backup</translation>
    </message>
    <message>
        <source>不支持的备份密钥派生参数</source>
        <translation>Unsupported key derivation settings in the backup</translation>
    </message>
    <message>
        <source>旧备份缺少加密盐，请在原设备恢复后重新导出备份</source>
        <translation>This old backup has no encryption salt. Restore it on the original device and export a new backup.</translation>
    </message>
</context>
<context>
    <name>BiometricUnlockSettings</name>
    <message>
        <source>无法检测生物识别: </source>
        <translation>Biometrics could not be checked: </translation>
    </message>
    <message>
        <source>此设备无法使用生物识别</source>
        <translation>Biometrics are not available on this device</translation>
    </message>
</context>
<context>
    <name>BreachFile</name>
    <message>
        <source>泄露密码文件第 %1 行%2</source>
        <translation>Breached passwords file, line %1%2</translation>
    </message>
    <message>
        <source>超过 %1 字节</source>
        <translation>is longer than %1 bytes</translation>
    </message>
    <message>
        <source>不是 40 位十六进制的 SHA-1 值</source>
        <translation>is not a 40-digit hexadecimal SHA-1 value</translation>
    </message>
    <message>
        <source>在哈希之后只能有 &quot;:&quot; 和次数</source>
        <translation>may only have &quot;:&quot; and a count after the hash</translation>
    </message>
    <message>
        <source>没有按哈希升序排列</source>
        <translation>is not sorted by hash in ascending order</translation>
    </message>
    <message>
        <source>无法打开泄露密码文件：</source>
        <translation>Cannot open the breached passwords file: </translation>
    </message>
    <message>
        <source>无法读取泄露密码文件：</source>
        <translation>Cannot read the breached passwords file: </translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>已锁定：超过自动锁定时间没有输入，下一条命令前需再次输入主密码</source>
        <translation>Locked: no input for longer than the auto-lock time. Enter the master password again before the next command.</translation>
    </message>
    <message>
        <source>--force goes with --out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write an encrypted backup (under the master password); prints its path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>also copy it to this file or folder (never inside the data directory; an existing file is refused)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>with --out: replace an existing file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>merge a backup file into the vault (a partial import exits 1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read the backup&apos;s own password (made elsewhere) from the line after the master password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not run inside a shell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;quillmere-cli --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>quillmere-cli: the vault is busy: another process kept it locked for %1 s (wait longer with --wait SECONDS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>missing command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown command &quot;%1 %2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option --%1 takes no value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option --%1 needs a value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option --%1 given twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown option --%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>missing argument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--timeout needs whole seconds from 1 to 300</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--totp is --field totp: give one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>put an item&apos;s password (or another --field) on the clipboard and clear it after 30 s (--timeout); ID may be the id, the exact title or any unique start of the id. The vault is free again as soon as the clipboard is set. Needs a graphical session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>clear the clipboard after 1 to 300 seconds (default 30)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the same as --field totp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
options:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown --%1 &quot;%2&quot; (one of: %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the vault folder to use instead of the one kept in the system keyring (also QUILLMERE_DATA_DIR); it opens with its own master password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>how long a change waits while another process changes the vault (default 5); reading never waits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only the requested data on standard output: no confirmations (export prints just the path)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the help of the command (also -h), or of the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the program&apos;s version (also -V)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option %1 needs a value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option --wait needs whole seconds from 0 to 3600</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option --wait given twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option --data-dir needs a directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option --data-dir given twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>group add needs a name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>add a group (at most 5); prints its id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>list groups (id and name)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>print a JSON array</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete a group given by its id or its name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown --type &quot;%1&quot; (one of: %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown --sort &quot;%1&quot; (one of: %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--notes and --notes-stdin: give one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>add needs --title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--field prints one value: not with --json or --reveal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the group&apos;s name or id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secret is the input line after the master password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read the notes from the rest of the input, after the secret lines (any length, any lines)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID may be the id, the exact title or any unique start of the id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>add a password item; prints its id. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>title (required)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one of: %1 (default website)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>user name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>accept an empty password line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>list password items (id, title, user name, type)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only the items of this group (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only items whose title, address or user name contain the text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one of: %1 (default createdAtDescending)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>show one item; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>include the password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>print a JSON object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>change the given fields of an item; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>notes (empty: none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one of: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (empty: no group)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read a new password from the line after the master password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>move an item to the recycle bin (trash restore puts it back); </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete it for good, with its history, past the recycle bin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usage: quillmere-cli COMMAND [OPTIONS]

Secrets are read from standard input, one per line, never from arguments:
the master password first, then any further secret the command needs.
Exit codes: 0 success, 1 failure, 2 usage error.

options of every command:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
commands:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
quillmere-cli help COMMAND (or COMMAND --help, -h) shows a command&apos;s options; -V its version.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no completion for &quot;%1&quot; (one of: bash, zsh, fish)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the help of the program, or of one command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unlock once, then run one command per input line (secrets on the lines after it, as for single commands) until input ends; exits with the last command&apos;s code. Locks after the auto-lock time of the settings without input: the next command then reads the master password again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>print the completion script for bash, zsh or fish (the build also writes them next to the program)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>print the manual page, roff (the build also writes quillmere-cli.1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>secrets are not taken from arguments: give each header&apos;s value with --header-value-stdin, one per line after the master password (and the token or password), in the order of the --header options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--auth basic needs --username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--auth must be bearer, basic or custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--header takes only the NAME; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--header NAME and --header-value-stdin go together; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 goes with --url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one of: bearer, basic, custom (with --url)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bearer: read the token from the line after the master password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>basic: the user name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>basic: read the password from the line after the master password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an extra request header (may be repeated); values from --header-value-stdin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read the --header values, one per line in their order, after the master password (and the token or password)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>use this server for this run instead of the stored one (nothing is stored; needs no system keyring)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>store the sync server&apos;s address and authentication (in the system keyring)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server&apos;s sync address (required)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>check that the server answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>send the vault as an encrypted backup, replacing the server&apos;s copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>seal it with a password read from the input line after the master password (and the server&apos;s secret) instead of the master password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>replace the server&apos;s copy even when another device changed it since the last download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fetch the server&apos;s backup and merge it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read the backup&apos;s own password from the input line after the master password (and the server&apos;s secret)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 needs a whole number, not &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown --format &quot;%1&quot; (one of: %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--format must be keepassxc-csv or bitwarden-json</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>print a new random password, or a passphrase with --words</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>number of characters (default 16)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no symbols</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no digits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>leave out I, l, 1, O and 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>at least one character of every chosen class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a passphrase of N words from the EFF long list (its entropy on standard error)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>between the words of a passphrase (default a space)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>import another app&apos;s unencrypted export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one of: %1 (default: recognised from the file)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>print what would be added and store nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write every item unencrypted for another password manager (a new file, 0600)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>keepassxc-csv or bitwarden-json</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>list items whose password is weak, reused, old or breached</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a breached-password list (SHA-1, ordered by hash)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>leave an item out of the health report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>take an item back into the health report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>secrets are not taken from arguments, where any user&apos;s process list shows them; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give the otpauth link on the line after the master password: printf &apos;%s\n%s\n&apos; &quot;$MASTER&quot; &quot;$LINK&quot; | quillmere-cli totp add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>totp add needs both --issuer and --account, or neither (link on input)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 needs a whole number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--digits must be 1 to 10 and --period at least 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--algorithm must be SHA1, SHA256 or SHA512, not &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--time needs seconds since 1970</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>use --secret-stdin and give the secret on the first input line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>totp code takes an ID or --secret-stdin, not both</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>totp code needs an ID or --secret-stdin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 goes with --secret-stdin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID may be the id, the exact name or any unique start of the id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>add an authenticator entry; prints its id. Without --issuer/--account the otpauth link is the line after the master password; with them, the Base32 secret is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>issuer (with --account)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>account (with --issuer)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>list authenticator entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the current code of an entry (</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>), or with --secret-stdin of a secret read from the first input line (no vault)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read a Base32 secret from the first input line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>with --secret-stdin: the moment (default now)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>with --secret-stdin: 1 to 10 (default 6)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>with --secret-stdin: seconds, at least 1 (default 30)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>with --secret-stdin: one of SHA1, SHA256, SHA512 (default SHA1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>removed (it would show in the process list): use --secret-stdin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>move an entry to the recycle bin (trash restore puts it back); </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete it for good, past the recycle bin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VERSION is a number from history ID (1: the newest)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID may be the id or any unique start of it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>list deleted items and authenticator entries, newest first (kept 30 days)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>put a deleted item or entry back; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete one record of the bin for good, or without ID empty the bin; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>make an earlier version of an item current again (the current one is kept); </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>list the earlier versions of an item, newest first (number, time, changed fields, title); </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>box name must be a plain name, not a path: &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>quillmere-cli: no such directory: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>quillmere-cli: no such box: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>create the master password (read from standard input) for a new vault</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>change the master password: input lines are the current one, the new one, the new one again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>every key and value of a box file, one JSON object per line (read-only)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usage: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one of: %1 (default password; totp: ID names an authenticator entry, its current code)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>print only this value: one of: %1 (totp: ID names an authenticator entry; its current code)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ClipCommands</name>
    <message>
        <source>没有可用的剪贴板（需要图形界面）</source>
        <translation>No clipboard available (a graphical session is needed)</translation>
    </message>
    <message>
        <source>已复制到剪贴板，%1 秒后清除</source>
        <translation>Copied to the clipboard; it will be cleared in %1 s</translation>
    </message>
</context>
<context>
    <name>CommandContext</name>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>警告: %1，已在列表中标出</source>
        <translation>Warning: %1; they are marked in the list</translation>
    </message>
    <message>
        <source>ID 前缀不唯一：</source>
        <translation>The ID prefix is not unique: </translation>
    </message>
    <message>
        <source>标题不唯一，请改用 ID：</source>
        <translation>The title is not unique; use the ID instead: </translation>
    </message>
    <message>
        <source>条目不存在: </source>
        <translation>No such item: </translation>
    </message>
    <message>
        <source>无法连接系统密钥环，使用默认数据目录: %1（可用 --data-dir 指定其他目录）</source>
        <translation>Cannot reach the system keyring; using the default data folder: %1 (use --data-dir to choose another)</translation>
    </message>
    <message>
        <source>%1保存在系统密钥环中，但无法连接系统密钥环（没有可用的 Secret Service）。%2</source>
        <translation>%1 is kept in the system keyring, but the system keyring cannot be reached (no Secret Service available). %2</translation>
    </message>
    <message>
        <source>无法打开密码库：此目录中还没有 %1，主密码只记录在系统密钥环中，而系统密钥环无法连接。请在能使用系统密钥环的会话中解锁一次，此后此目录仅凭主密码即可打开。</source>
        <translation>Cannot open the vault: this folder has no %1 yet, and the master password is only recorded in the system keyring, which cannot be reached. Unlock once in a session where the system keyring works; after that, the master password alone opens this folder.</translation>
    </message>
    <message>
        <source>尚未设置主密码，请先运行 quillmere-cli init</source>
        <translation>No master password is set yet. Run quillmere-cli init first.</translation>
    </message>
    <message>
        <source>主密码</source>
        <translation>Master password</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>分组&quot;%1&quot;不存在</source>
        <translation>Group &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>备份密码</source>
        <translation>Backup password</translation>
    </message>
    <message>
        <source>备份密码错误</source>
        <translation>Wrong backup password</translation>
    </message>
</context>
<context>
    <name>CsvReader</name>
    <message>
        <source>CSV 文件格式错误：</source>
        <translation>Malformed CSV file: </translation>
    </message>
    <message>
        <source>CSV 文件不是 UTF-8 编码</source>
        <translation>The CSV file is not UTF-8 encoded</translation>
    </message>
</context>
<context>
    <name>DialogButtons</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DialogSeam</name>
    <message>
        <source>确认删除</source>
        <translation>Confirm deletion</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ForeignExport</name>
    <message>
        <source>浏览器 CSV（Chrome、Edge、Firefox）</source>
        <translation>Browser CSV (Chrome, Edge, Firefox)</translation>
    </message>
    <message>
        <source>Bitwarden JSON（未加密）</source>
        <translation>Bitwarden JSON (unencrypted)</translation>
    </message>
    <message>
        <source>Bitwarden CSV（个人或组织）</source>
        <translation>Bitwarden CSV (personal or organization)</translation>
    </message>
    <message>
        <source>Aegis JSON（未加密）</source>
        <translation>Aegis JSON (unencrypted)</translation>
    </message>
    <message>
        <source>2FAS JSON（未加密）</source>
        <translation>2FAS JSON (unencrypted)</translation>
    </message>
    <message>
        <source>otpauth 链接列表（每行一个）</source>
        <translation>List of otpauth links (one per line)</translation>
    </message>
    <message>
        <source>%1 应为文本</source>
        <translation>%1 should be text</translation>
    </message>
    <message>
        <source>%1 应为整数</source>
        <translation>%1 should be a whole number</translation>
    </message>
    <message>
        <source>%1 应为对象</source>
        <translation>%1 should be an object</translation>
    </message>
    <message>
        <source>不是对象</source>
        <translation>not an object</translation>
    </message>
    <message>
        <source>空条目</source>
        <translation>empty entry</translation>
    </message>
    <message>
        <source>缺少 type</source>
        <translation>type is missing</translation>
    </message>
    <message>
        <source>uris 应为列表</source>
        <translation>uris should be a list</translation>
    </message>
    <message>
        <source>uris 应为对象</source>
        <translation>uris should be objects</translation>
    </message>
    <message>
        <source>第 %1 项</source>
        <translation>Item %1</translation>
    </message>
    <message>
        <source>计数器验证器（HOTP）不支持</source>
        <translation>Counter-based authenticators (HOTP) are not supported</translation>
    </message>
    <message>
        <source>Steam 令牌不支持（其验证码为 5 位字母，按普通验证器保存会显示错误的验证码）</source>
        <translation>Steam Guard is not supported (its codes are 5 letters; saved as a regular authenticator it would show wrong codes)</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>的验证器</source>
        <translation>&apos;s authenticator</translation>
    </message>
    <message>
        <source>：验证器密钥无效</source>
        <translation>: invalid authenticator secret</translation>
    </message>
    <message>
        <source>验证器类型“%1”不支持</source>
        <translation>Authenticator type &quot;%1&quot; is not supported</translation>
    </message>
    <message>
        <source>字段</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>网址 %1</source>
        <translation>URL %1</translation>
    </message>
    <message>
        <source>其他集合：</source>
        <translation>Other collections: </translation>
    </message>
    <message>
        <source>类型“%1”不支持</source>
        <translation>Type &quot;%1&quot; is not supported</translation>
    </message>
    <message>
        <source>文件的表头不是 %1 格式</source>
        <translation>The file&apos;s header is not in %1 format</translation>
    </message>
    <message>
        <source>（关联：用户名）</source>
        <translation> (linked: user name)</translation>
    </message>
    <message>
        <source>（关联：密码）</source>
        <translation> (linked: password)</translation>
    </message>
    <message>
        <source>（关联字段 %1）</source>
        <translation> (linked field %1)</translation>
    </message>
    <message>
        <source>Bitwarden 导出文件缺少 items 列表</source>
        <translation>The Bitwarden export has no items list</translation>
    </message>
    <message>
        <source>通行密钥（passkey）无法导入，请在原应用中保留</source>
        <translation>Passkeys cannot be imported; keep them in the original app</translation>
    </message>
    <message>
        <source>持卡人：</source>
        <translation>Cardholder: </translation>
    </message>
    <message>
        <source>品牌：</source>
        <translation>Brand: </translation>
    </message>
    <message>
        <source>有效期：</source>
        <translation>Expires: </translation>
    </message>
    <message>
        <source>公钥：</source>
        <translation>Public key: </translation>
    </message>
    <message>
        <source>指纹：</source>
        <translation>Fingerprint: </translation>
    </message>
    <message>
        <source>身份信息不支持</source>
        <translation>Identities are not supported</translation>
    </message>
    <message>
        <source>类型 %1 不支持</source>
        <translation>Type %1 is not supported</translation>
    </message>
    <message>
        <source>Aegis 导出文件缺少 entries 列表</source>
        <translation>The Aegis export has no entries list</translation>
    </message>
    <message>
        <source>：空条目</source>
        <translation>: empty entry</translation>
    </message>
    <message>
        <source>：缺少 info</source>
        <translation>: info is missing</translation>
    </message>
    <message>
        <source>：验证器参数无效</source>
        <translation>: invalid authenticator parameters</translation>
    </message>
    <message>
        <source>2FAS 导出文件缺少 services 列表</source>
        <translation>The 2FAS export has no services list</translation>
    </message>
    <message>
        <source>计数器验证器（HOTP）或不支持的参数</source>
        <translation>Counter-based authenticator (HOTP) or unsupported parameters</translation>
    </message>
    <message>
        <source>第 %1 行</source>
        <translation>Line %1</translation>
    </message>
    <message>
        <source>：不是有效的验证器链接</source>
        <translation>: not a valid authenticator link</translation>
    </message>
    <message>
        <source>无法读取文件: </source>
        <translation>Cannot read the file: </translation>
    </message>
    <message>
        <source>导入文件不是 JSON 对象</source>
        <translation>The import file is not a JSON object</translation>
    </message>
    <message>
        <source>这是加密的导出文件，请在原应用中导出未加密的文件后再导入</source>
        <translation>This is an encrypted export. Export an unencrypted file from the original app, then import it.</translation>
    </message>
    <message>
        <source>无法识别的导入文件格式</source>
        <translation>Unrecognized import file format</translation>
    </message>
    <message>
        <source>导入文件超过 1 GB，无法导入</source>
        <translation>The import file is larger than 1 GB and cannot be imported</translation>
    </message>
</context>
<context>
    <name>ForeignImportFlow</name>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation>Unlock Quillmere first</translation>
    </message>
    <message>
        <source>无法读取文件: </source>
        <translation>Cannot read the file: </translation>
    </message>
    <message>
        <source>导入失败: </source>
        <translation>Import failed: </translation>
    </message>
    <message>
        <source>（导入前的数据已备份到 %1）</source>
        <translation> (the data before the import was backed up to %1)</translation>
    </message>
</context>
<context>
    <name>ForeignImportHelper</name>
    <message>
        <source>选择其他应用的导出文件</source>
        <translation>Choose another app&apos;s export file</translation>
    </message>
    <message>
        <source>导出文件 (*.csv *.json *.txt)</source>
        <translation>Export files (*.csv *.json *.txt)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>选择文件格式</source>
        <translation>Choose file format</translation>
    </message>
    <message>
        <source>无法识别“%1”的格式。如果知道是哪个应用导出的，请选择它的格式：</source>
        <translation>The format of &quot;%1&quot; was not recognized. If you know which app exported it, choose that app&apos;s format:</translation>
    </message>
</context>
<context>
    <name>ForeignImportPlan</name>
    <message>
        <source>原分组：</source>
        <translation>Original group: </translation>
    </message>
    <message>
        <source>验证器	</source>
        <translation>Authenticator	</translation>
    </message>
    <message>
        <source>失败：</source>
        <translation>Failed: </translation>
    </message>
    <message>
        <source>不支持：</source>
        <translation>Not supported: </translation>
    </message>
    <message>
        <source>将新增 %1 个密码、%2 个验证器，跳过 %3 个重复、%4 个不支持，失败 %5 个</source>
        <translation>%1 passwords and %2 authenticators will be added; %3 duplicates and %4 unsupported will be skipped; %5 failed</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>另有 %1 个同名条目（密码不同）已作为新条目导入</source>
        <translation>%1 more items with the same name (different passwords) were imported as new items</translation>
    </message>
    <message>
        <source>导入完成：新增 %1 个密码、%2 个验证器，跳过 %3 个重复、%4 个不支持，失败 %5 个</source>
        <translation>Import complete: %1 passwords and %2 authenticators added; %3 duplicates and %4 unsupported skipped; %5 failed</translation>
    </message>
</context>
<context>
    <name>GroupCommands</name>
    <message>
        <source>分组不存在: </source>
        <translation>No such group: </translation>
    </message>
    <message>
        <source>已删除分组</source>
        <translation>Group deleted</translation>
    </message>
</context>
<context>
    <name>GroupRules</name>
    <message>
        <source>最多只能创建5个分组</source>
        <translation>You can create at most 5 groups</translation>
    </message>
    <message>
        <source>分组&quot;%1&quot;已存在</source>
        <translation>Group &quot;%1&quot; already exists</translation>
    </message>
    <message>
        <source>无分组</source>
        <translation>No group</translation>
    </message>
</context>
<context>
    <name>ImportResult</name>
    <message>
        <source>%1 个密码、%2 个分组、%3 个 TOTP</source>
        <translation>%1 passwords, %2 groups, %3 TOTP entries</translation>
    </message>
    <message>
        <source>导入成功: %1</source>
        <translation>Import succeeded: %1</translation>
    </message>
    <message>
        <source>部分导入: 已导入 %1；失败 %2 项（密码 %3、分组 %4、TOTP %5）</source>
        <translation>Partly imported: %1 imported; %2 failed (passwords %3, groups %4, TOTP %5)</translation>
    </message>
    <message>
        <source>导入失败: 已导入 %1；失败 %2 项（密码 %3、分组 %4、TOTP %5）</source>
        <translation>Import failed: %1 imported; %2 failed (passwords %3, groups %4, TOTP %5)</translation>
    </message>
</context>
<context>
    <name>ItemCommands</name>
    <message>
        <source>备注</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>密码为空；确需空密码时请加 --allow-empty</source>
        <translation>The password is empty; add --allow-empty if an empty password is really wanted</translation>
    </message>
    <message>
        <source>标题: </source>
        <translation>Title: </translation>
    </message>
    <message>
        <source>类型: </source>
        <translation>Type: </translation>
    </message>
    <message>
        <source>网址: </source>
        <translation>URL: </translation>
    </message>
    <message>
        <source>用户名: </source>
        <translation>User name: </translation>
    </message>
    <message>
        <source>密码: </source>
        <translation>Password: </translation>
    </message>
    <message>
        <source>备注: </source>
        <translation>Notes: </translation>
    </message>
    <message>
        <source>分组: </source>
        <translation>Group: </translation>
    </message>
    <message>
        <source>创建时间: </source>
        <translation>Created: </translation>
    </message>
    <message>
        <source>更新时间: </source>
        <translation>Updated: </translation>
    </message>
    <message>
        <source>新密码</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>已永久删除: </source>
        <translation>Deleted permanently: </translation>
    </message>
    <message>
        <source>已移到回收站: </source>
        <translation>Moved to the Recycle Bin: </translation>
    </message>
</context>
<context>
    <name>ItemHistory</name>
    <message>
        <source>密码条目不存在: </source>
        <translation>No such password item: </translation>
    </message>
    <message>
        <source>没有此历史版本: </source>
        <translation>No such version in the history: </translation>
    </message>
</context>
<context>
    <name>LogExport</name>
    <message>
        <source>没有可用的下载文件夹</source>
        <translation>No Downloads folder available</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>无法写入 %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>MasterPasswordRules</name>
    <message>
        <source>请输入密码</source>
        <translation>Enter a password</translation>
    </message>
    <message>
        <source>请输入新密码</source>
        <translation>Enter a new password</translation>
    </message>
    <message>
        <source>密码至少需要 %1 个字符</source>
        <translation>The password needs at least %1 characters</translation>
    </message>
    <message>
        <source>请确认密码</source>
        <translation>Confirm the password</translation>
    </message>
    <message>
        <source>请确认新密码</source>
        <translation>Confirm the new password</translation>
    </message>
    <message>
        <source>两次输入的密码不一致</source>
        <translation>The passwords do not match</translation>
    </message>
</context>
<context>
    <name>OtpMigrationLink</name>
    <message>
        <source>迁移二维码数据已损坏</source>
        <translation>The migration QR code data is damaged</translation>
    </message>
    <message>
        <source>已导入 %1 个验证器</source>
        <translation>Imported %1 authenticators</translation>
    </message>
    <message>
        <source>，跳过 %1 个</source>
        <translation>, skipped %1</translation>
    </message>
</context>
<context>
    <name>PasswordEntryForm</name>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>网站</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>用户名 / 邮箱</source>
        <translation>User name / email</translation>
    </message>
    <message>
        <source>应用地址（可选）</source>
        <translation>App address (optional)</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>SSID（可选）</source>
        <translation>SSID (optional)</translation>
    </message>
    <message>
        <source>WiFi名称</source>
        <translation>Wi-Fi name</translation>
    </message>
    <message>
        <source>WiFi密码</source>
        <translation>Wi-Fi password</translation>
    </message>
    <message>
        <source>地址（可选）</source>
        <translation>Address (optional)</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card number</translation>
    </message>
    <message>
        <source>邮箱地址</source>
        <translation>Email address</translation>
    </message>
    <message>
        <source>数据库地址</source>
        <translation>Database address</translation>
    </message>
    <message>
        <source>数据库名</source>
        <translation>Database name</translation>
    </message>
    <message>
        <source>服务器地址</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>主机地址</source>
        <translation>Host address</translation>
    </message>
    <message>
        <source>SSH用户名</source>
        <translation>SSH user name</translation>
    </message>
    <message>
        <source>SSH密钥</source>
        <translation>SSH key</translation>
    </message>
    <message>
        <source>API端点（可选）</source>
        <translation>API endpoint (optional)</translation>
    </message>
    <message>
        <source>API标识</source>
        <translation>API ID</translation>
    </message>
    <message>
        <source>API密钥</source>
        <translation>API key</translation>
    </message>
    <message>
        <source>颁发者（可选）</source>
        <translation>Issuer (optional)</translation>
    </message>
    <message>
        <source>证书名称</source>
        <translation>Certificate name</translation>
    </message>
    <message>
        <source>证书内容（PEM格式）</source>
        <translation>Certificate (PEM format)</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Enter </translation>
    </message>
    <message>
        <source>请输入标题</source>
        <translation>Enter a title</translation>
    </message>
    <message>
        <source>密码库已锁定</source>
        <translation>The vault is locked</translation>
    </message>
</context>
<context>
    <name>PasswordEntryType</name>
    <message>
        <source>网站</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>App</translation>
    </message>
    <message>
        <source>WiFi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>银行卡</source>
        <translation>Bank card</translation>
    </message>
    <message>
        <source>邮箱</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>SSH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>证书</source>
        <translation>Certificate</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
</context>
<context>
    <name>PasswordGenerator</name>
    <message>
        <source>密码长度必须在 1 到 %1 之间</source>
        <translation>The password length must be between 1 and %1</translation>
    </message>
    <message>
        <source>密码长度至少为 %1 才能包含每类字符</source>
        <translation>The password must be at least %1 characters long to include every kind of character</translation>
    </message>
    <message>
        <source>单词数必须在 1 到 %1 之间</source>
        <translation>The number of words must be between 1 and %1</translation>
    </message>
    <message>
        <source>单词表不可用</source>
        <translation>The word list is not available</translation>
    </message>
</context>
<context>
    <name>PasswordHealth</name>
    <message>
        <source>强度约 %1 位</source>
        <translation>About %1 bits of strength</translation>
    </message>
    <message>
        <source>与另外 %1 个项目使用相同的密码</source>
        <translation>Same password as %1 other items</translation>
    </message>
    <message>
        <source>%1 天未更改</source>
        <translation>Not changed for %1 days</translation>
    </message>
    <message>
        <source>在泄露数据中出现 %1 次</source>
        <translation>Appears %1 times in breached data</translation>
    </message>
</context>
<context>
    <name>PasswordSecrets</name>
    <message>
        <source>密码库已锁定</source>
        <translation>The vault is locked</translation>
    </message>
    <message>
        <source>解密失败: </source>
        <translation>Decryption failed: </translation>
    </message>
</context>
<context>
    <name>PasswordSortOrder</name>
    <message>
        <source>创建时间（最新优先）</source>
        <translation>Created (newest first)</translation>
    </message>
    <message>
        <source>创建时间（最早优先）</source>
        <translation>Created (oldest first)</translation>
    </message>
    <message>
        <source>更新时间（最近优先）</source>
        <translation>Updated (most recent first)</translation>
    </message>
    <message>
        <source>更新时间（最早优先）</source>
        <translation>Updated (oldest first)</translation>
    </message>
    <message>
        <source>名称（升序）</source>
        <translation>Name (A to Z)</translation>
    </message>
    <message>
        <source>名称（降序）</source>
        <translation>Name (Z to A)</translation>
    </message>
</context>
<context>
    <name>PasswordVerification</name>
    <message>
        <source>修改主密码</source>
        <translation>Change master password</translation>
    </message>
</context>
<context>
    <name>PasswordVerificationService</name>
    <message>
        <source>请输入主密码以继续</source>
        <translation>Enter the master password to continue</translation>
    </message>
    <message>
        <source>请验证以继续操作</source>
        <translation>Verify to continue</translation>
    </message>
    <message>
        <source>修改主密码</source>
        <translation>Change master password</translation>
    </message>
</context>
<context>
    <name>PlainExport</name>
    <message>
        <source>不能导出为 </source>
        <translation>Cannot export as </translation>
    </message>
</context>
<context>
    <name>PlainExportFlow</name>
    <message>
        <source>有 %1 个条目的密码无法用当前主密码解开，未导出</source>
        <translation>The passwords of %1 items cannot be opened with the current master password and were not exported</translation>
    </message>
    <message>
        <source>不能导出为 </source>
        <translation>Cannot export as </translation>
    </message>
    <message>
        <source>不能把导出文件写入数据目录: </source>
        <translation>An export cannot be written into the data folder: </translation>
    </message>
    <message>
        <source>文件已存在，未覆盖: </source>
        <translation>The file already exists and was not overwritten: </translation>
    </message>
    <message>
        <source>无法写入文件 &quot;%1&quot;: %2</source>
        <translation>Cannot write the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>导出的文件未加密：任何拿到它的人都能读到全部密码和验证器密钥，导入其他应用后请立即删除</source>
        <translation>The exported file is not encrypted: anyone who gets it can read every password and authenticator secret. Delete it right after importing it into the other app.</translation>
    </message>
</context>
<context>
    <name>PlainExportHelper</name>
    <message>
        <source>导出到其他应用</source>
        <translation>Export to another app</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>JSON 文件 (*.json)</source>
        <translation>JSON files (*.json)</translation>
    </message>
    <message>
        <source>保存未加密的导出文件</source>
        <translation>Save unencrypted export</translation>
    </message>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation>Unlock Quillmere first</translation>
    </message>
    <message>
        <source>导出失败: </source>
        <translation>Export failed: </translation>
    </message>
    <message>
        <source>已导出（未加密）: </source>
        <translation>Exported (unencrypted): </translation>
    </message>
</context>
<context>
    <name>RecycleBin</name>
    <message>
        <source>回收站中没有此条目: </source>
        <translation>No such item in the Recycle Bin: </translation>
    </message>
    <message>
        <source>已有同一 ID 的条目，未恢复: </source>
        <translation>An item with the same ID exists; not restored: </translation>
    </message>
</context>
<context>
    <name>SecretInput</name>
    <message>
        <source>标准输入中的%1不是有效的 UTF-8 文本</source>
        <translation>%1 on standard input is not valid UTF-8 text</translation>
    </message>
    <message>
        <source>标准输入中缺少</source>
        <translation>Missing on standard input: </translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Command</translation>
    </message>
</context>
<context>
    <name>SettingsDialogs</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>错误: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>橙色</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>粉色</source>
        <translation>Pink</translation>
    </message>
    <message>
        <source>紫色</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>青色</source>
        <translation>Teal</translation>
    </message>
    <message>
        <source>深橙色</source>
        <translation>Deep orange</translation>
    </message>
    <message>
        <source>蓝灰色</source>
        <translation>Blue grey</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>自动锁定时间</source>
        <translation>Auto-lock time</translation>
    </message>
    <message>
        <source>密码验证超时</source>
        <translation>Password verification timeout</translation>
    </message>
    <message>
        <source>查看、复制或编辑密码时需要验证主密码，验证成功后在此时间内无需重复验证</source>
        <translation>Viewing, copying or editing a password asks for the master password; after a successful check, it is not asked again for this long</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>无法访问系统凭据存储（密钥环）。请确认系统的密钥环服务正在运行并已解锁。</source>
        <translation>Cannot access the system credential store (keyring). Make sure the system&apos;s keyring service is running and unlocked.</translation>
    </message>
    <message>
        <source>数据目录正被另一个正在运行的 Quillmere 使用。请先关闭另一个窗口再启动。</source>
        <translation>The data folder is in use by another running Quillmere. Close the other window before starting again.</translation>
    </message>
    <message>
        <source>数据目录无法创建或写入。请检查该目录的权限。</source>
        <translation>The data folder cannot be created or written. Check the folder&apos;s permissions.</translation>
    </message>
    <message>
        <source>无法打开密码库。</source>
        <translation>Cannot open the vault.</translation>
    </message>
</context>
<context>
    <name>StorageRecordCodec</name>
    <message>
        <source>此验证器的密钥无法用当前主密码解密，不能保存</source>
        <translation>This authenticator&apos;s secret cannot be decrypted with the current master password and cannot be saved</translation>
    </message>
</context>
<context>
    <name>StorageService</name>
    <message>
        <source>密码库已被另一个程序移动到 %1，此处不再写入；请重新打开程序以使用新位置</source>
        <translation>Another program moved the vault to %1; nothing more is written here. Reopen the program to use the new location.</translation>
    </message>
    <message>
        <source>部分数据已损坏：%1 条记录无法读取，原文件已保存到 </source>
        <translation>Some data is damaged: %1 records cannot be read; the original file was saved to </translation>
    </message>
    <message>
        <source>目标目录中已有密码库</source>
        <translation>The target folder already holds a vault</translation>
    </message>
    <message>
        <source>目标目录中有此密码库的旧副本</source>
        <translation>The target folder holds an old copy of this vault</translation>
    </message>
</context>
<context>
    <name>SyncCommands</name>
    <message>
        <source>请输入服务器地址 (--url)</source>
        <translation>Enter the server address (--url)</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>请求头 %1 的值</source>
        <translation>value of header %1</translation>
    </message>
    <message>
        <source>同步设置和凭据</source>
        <translation>Sync settings and credentials</translation>
    </message>
    <message>
        <source>不保存设置也可以同步：在 sync test、sync upload 或 sync download 中用 --url 和 --auth 给出服务器，令牌或密码写在主密码之后的一行（--token-stdin、--password-stdin）。</source>
        <translation>You can also sync without saved settings: give the server with --url and --auth to sync test, sync upload or sync download, and put the token or password on the line after the master password (--token-stdin, --password-stdin).</translation>
    </message>
    <message>
        <source>同步设置已保存</source>
        <translation>Sync settings saved</translation>
    </message>
    <message>
        <source>未配置同步服务器</source>
        <translation>No sync server configured</translation>
    </message>
    <message>
        <source>加密密码</source>
        <translation>Encryption password</translation>
    </message>
    <message>
        <source>下载失败: </source>
        <translation>Download failed: </translation>
    </message>
</context>
<context>
    <name>SyncConfig</name>
    <message>
        <source>自定义请求头</source>
        <translation>Custom header</translation>
    </message>
    <message>
        <source>仅手动</source>
        <translation>Manual only</translation>
    </message>
    <message>
        <source>每 5 分钟</source>
        <translation>Every 5 minutes</translation>
    </message>
    <message>
        <source>每 15 分钟</source>
        <translation>Every 15 minutes</translation>
    </message>
    <message>
        <source>每小时</source>
        <translation>Every hour</translation>
    </message>
</context>
<context>
    <name>SyncConfigCheck</name>
    <message>
        <source>警告：凭据将以明文 HTTP 发送</source>
        <translation>Warning: credentials will be sent over plain HTTP</translation>
    </message>
    <message>
        <source>服务器地址必须是 http:// 或 https:// 开头的完整地址</source>
        <translation>The server address must be a full address starting with http:// or https://</translation>
    </message>
    <message>
        <source>认证信息不能包含控制字符（如换行）</source>
        <translation>The credentials cannot contain control characters (such as line breaks)</translation>
    </message>
    <message>
        <source>请求头名称和值不能包含控制字符（如换行），名称不能为空或包含冒号</source>
        <translation>Header names and values cannot contain control characters (such as line breaks); the name cannot be empty or contain a colon</translation>
    </message>
</context>
<context>
    <name>SyncConflict</name>
    <message>
        <source>上传失败：服务器上的数据已被其他设备更新，请先下载</source>
        <translation>Upload failed: another device has updated the data on the server. Download first.</translation>
    </message>
</context>
<context>
    <name>SyncFlows</name>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation>Unlock Quillmere first</translation>
    </message>
    <message>
        <source>未配置同步服务器</source>
        <translation>No sync server configured</translation>
    </message>
    <message>
        <source>上传失败: </source>
        <translation>Upload failed: </translation>
    </message>
    <message>
        <source>密码不能为空</source>
        <translation>The password cannot be empty</translation>
    </message>
    <message>
        <source>上传失败</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>数据上传成功</source>
        <translation>Data uploaded</translation>
    </message>
    <message>
        <source>服务器返回空数据，可能没有上传过数据</source>
        <translation>The server returned no data; perhaps nothing has been uploaded yet</translation>
    </message>
    <message>
        <source>服务器数据</source>
        <translation>Server data</translation>
    </message>
    <message>
        <source>下载失败: </source>
        <translation>Download failed: </translation>
    </message>
    <message>
        <source>下载完成，</source>
        <translation>Download complete. </translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>连接成功！</source>
        <translation>Connected.</translation>
    </message>
</context>
<context>
    <name>SyncService</name>
    <message>
        <source>服务器返回数据过大（超过 %1 字节）</source>
        <translation>The server&apos;s answer is too large (more than %1 bytes)</translation>
    </message>
    <message>
        <source>服务器繁忙，请稍后重试</source>
        <translation>The server is busy. Try again later.</translation>
    </message>
    <message>
        <source>服务器返回状态码 %1</source>
        <translation>The server returned status code %1</translation>
    </message>
    <message>
        <source>服务器返回状态码 %1 (%2)</source>
        <translation>The server returned status code %1 (%2)</translation>
    </message>
    <message>
        <source>：重定向未跟随，请把同步地址改为重定向后的地址</source>
        <translation>: the redirect was not followed; change the sync address to the address it redirects to</translation>
    </message>
    <message>
        <source>服务器返回数据格式错误：期望 JSON 对象，实际收到 </source>
        <translation>The server&apos;s answer is malformed: expected a JSON object, received </translation>
    </message>
    <message>
        <source>服务器返回数据格式不完整，缺少必需字段</source>
        <translation>The server&apos;s answer is incomplete: required fields are missing</translation>
    </message>
    <message>
        <source>服务器返回数据类型错误：nonce/version/exportedAt 必须是字符串</source>
        <translation>The server&apos;s answer has wrong types: nonce/version/exportedAt must be strings</translation>
    </message>
</context>
<context>
    <name>ToolCommands</name>
    <message>
        <source>熵约 %1 位</source>
        <translation>About %1 bits of entropy</translation>
    </message>
    <message>
        <source>无法读取文件: </source>
        <translation>Cannot read the file: </translation>
    </message>
    <message>
        <source>导入失败: </source>
        <translation>Import failed: </translation>
    </message>
    <message>
        <source>预览（未保存任何内容）：</source>
        <translation>Preview (nothing was saved):</translation>
    </message>
    <message>
        <source>导入失败</source>
        <translation>Import failed</translation>
    </message>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation>Unlock Quillmere first</translation>
    </message>
    <message>
        <source>导出失败: </source>
        <translation>Export failed: </translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>需要注意的项目：%1 / %2</source>
        <translation>Items that need attention: %1 / %2</translation>
    </message>
    <message>
        <source>已忽略: </source>
        <translation>Ignored: </translation>
    </message>
    <message>
        <source>已取消忽略: </source>
        <translation>No longer ignored: </translation>
    </message>
</context>
<context>
    <name>TotpCommands</name>
    <message>
        <source>密钥</source>
        <translation>Secret</translation>
    </message>
    <message>
        <source>无效的密钥: the secret must be Base32 (letters A-Z, digits 2-7; spaces and &quot;=&quot; are ignored) and not empty</source>
        <translation>Invalid secret: the secret must be Base32 (letters A-Z, digits 2-7; spaces and &quot;=&quot; are ignored) and not empty</translation>
    </message>
    <message>
        <source>otpauth 链接</source>
        <translation>otpauth link</translation>
    </message>
    <message>
        <source>无效的 otpauth 链接</source>
        <translation>Invalid otpauth link</translation>
    </message>
    <message>
        <source>已永久删除</source>
        <translation>Deleted permanently</translation>
    </message>
    <message>
        <source>已移到回收站</source>
        <translation>Moved to the Recycle Bin</translation>
    </message>
</context>
<context>
    <name>TrashCommands</name>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>验证器</source>
        <translation>Authenticator</translation>
    </message>
    <message>
        <source>回收站中没有此条目: </source>
        <translation>No such item in the Recycle Bin: </translation>
    </message>
    <message>
        <source>回收站中有多个此 ID 的条目: </source>
        <translation>The Recycle Bin holds several items with this ID: </translation>
    </message>
    <message>
        <source>已恢复: </source>
        <translation>Restored: </translation>
    </message>
    <message>
        <source>回收站已清空</source>
        <translation>Recycle Bin emptied</translation>
    </message>
    <message>
        <source>已永久删除: </source>
        <translation>Deleted permanently: </translation>
    </message>
    <message>
        <source>没有此历史版本: </source>
        <translation>No such version in the history: </translation>
    </message>
    <message>
        <source>已恢复历史版本 %1: </source>
        <translation>Restored history version %1: </translation>
    </message>
</context>
<context>
    <name>UnreadableRecords</name>
    <message>
        <source>无法用当前主密码解密</source>
        <translation>Cannot be decrypted with the current master password</translation>
    </message>
    <message>
        <source>密码条目</source>
        <translation>password items</translation>
    </message>
    <message>
        <source>验证器</source>
        <translation>authenticators</translation>
    </message>
    <message>
        <source>有 %1 个%2%3</source>
        <translation>%1 %2 — %3</translation>
    </message>
    <message>
        <source>，已在列表中标出</source>
        <translation>; they are marked in the list</translation>
    </message>
</context>
<context>
    <name>UpdateScreen</name>
    <message>
        <source>系统未配置在线更新服务

如需使用在线更新功能，请联系管理员配置服务器地址</source>
        <translation>No online update service is configured.

To use online updates, ask your administrator to configure the server address.</translation>
    </message>
</context>
<context>
    <name>UpdateService</name>
    <message>
        <source>检查更新失败: HTTP %1</source>
        <translation>Update check failed: HTTP %1</translation>
    </message>
    <message>
        <source>连接超时：服务器响应时间过长，请稍后重试</source>
        <translation>Connection timed out: the server took too long to answer. Try again later.</translation>
    </message>
    <message>
        <source>请求失败：</source>
        <translation>Request failed: </translation>
    </message>
    <message>
        <source>更新服务不可用 (HTTP 404)：服务器地址可能未配置或不存在</source>
        <translation>Update service unavailable (HTTP 404): the server address may be missing or wrong</translation>
    </message>
    <message>
        <source>服务器内部错误 (HTTP 500)：更新服务器出现故障</source>
        <translation>Internal server error (HTTP 500): the update server has a fault</translation>
    </message>
    <message>
        <source>服务暂时不可用 (HTTP %1)：服务器维护中，请稍后重试</source>
        <translation>Service temporarily unavailable (HTTP %1): the server is under maintenance. Try again later.</translation>
    </message>
    <message>
        <source>服务器返回错误 (HTTP %1)：</source>
        <translation>The server returned an error (HTTP %1): </translation>
    </message>
    <message>
        <source>请求已取消</source>
        <translation>Request cancelled</translation>
    </message>
    <message>
        <source>网络连接失败：无法连接到更新服务器，请检查网络连接</source>
        <translation>Network connection failed: cannot connect to the update server. Check your network connection.</translation>
    </message>
    <message>
        <source>网络连接失败：请检查网络连接或服务器地址</source>
        <translation>Network connection failed: check your network connection or the server address</translation>
    </message>
    <message>
        <source>网络错误：</source>
        <translation>Network error: </translation>
    </message>
    <message>
        <source>网络连接失败：无法访问更新服务器，请检查网络设置</source>
        <translation>Network connection failed: cannot reach the update server. Check your network settings.</translation>
    </message>
    <message>
        <source>HTTP错误：</source>
        <translation>HTTP error: </translation>
    </message>
    <message>
        <source>数据格式错误：服务器返回的数据格式不正确</source>
        <translation>Data format error: the server&apos;s answer is not in the expected format</translation>
    </message>
    <message>
        <source>检查更新时发生错误：</source>
        <translation>An error occurred while checking for updates: </translation>
    </message>
</context>
<context>
    <name>VaultCommands</name>
    <message>
        <source>主密码已存在</source>
        <translation>A master password already exists</translation>
    </message>
    <message>
        <source>此目录中已有密码库，它的主密码只记录在系统密钥环中，而系统密钥环无法连接。请在能使用系统密钥环的会话中解锁一次。</source>
        <translation>This folder already holds a vault whose master password is only recorded in the system keyring, which cannot be reached. Unlock once in a session where the system keyring works.</translation>
    </message>
    <message>
        <source>此目录中已有密码库，但本机的凭据存储中没有它的主密码。请在新目录中初始化后导入备份。</source>
        <translation>This folder already holds a vault, but this computer&apos;s credential store does not have its master password. Initialize a new folder and import a backup.</translation>
    </message>
    <message>
        <source>主密码</source>
        <translation>Master password</translation>
    </message>
    <message>
        <source>密码库已创建: </source>
        <translation>Vault created: </translation>
    </message>
    <message>
        <source>当前密码</source>
        <translation>Current password</translation>
    </message>
    <message>
        <source>新密码</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>确认新密码</source>
        <translation>Confirm new password</translation>
    </message>
    <message>
        <source>当前密码不正确</source>
        <translation>The current password is wrong</translation>
    </message>
    <message>
        <source>密码已成功修改</source>
        <translation>Password changed</translation>
    </message>
    <message>
        <source>部分数据已损坏：%1 条记录无法读取</source>
        <translation>Some data is damaged: %1 records cannot be read</translation>
    </message>
</context>
<context>
    <name>VaultDocument</name>
    <message>
        <source>%1 个密码条目和 %2 个验证器无法用当前主密码解密，无法导出</source>
        <translation>%1 password items and %2 authenticators cannot be decrypted with the current master password and cannot be exported</translation>
    </message>
    <message>
        <source>不支持的备份数据版本</source>
        <translation>Unsupported backup data version</translation>
    </message>
    <message>
        <source>备份中的 %1 必须是列表</source>
        <translation>%1 in the backup must be a list</translation>
    </message>
    <message>
        <source>密码条目缺少 ID</source>
        <translation>A password item has no ID</translation>
    </message>
    <message>
        <source>分组缺少 ID</source>
        <translation>A group has no ID</translation>
    </message>
    <message>
        <source>TOTP 条目缺少 ID</source>
        <translation>A TOTP entry has no ID</translation>
    </message>
</context>
<context>
    <name>qm::AddGroupDialog</name>
    <message>
        <source>新增分组</source>
        <translation>New group</translation>
    </message>
    <message>
        <source>分组名称</source>
        <translation>Group name</translation>
    </message>
    <message>
        <source>例如：社交媒体、金融账户等</source>
        <translation>e.g. Social media, Finance</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>qm::AddTotpDialog</name>
    <message>
        <source>请输入密钥</source>
        <translation>Enter the secret</translation>
    </message>
    <message>
        <source>密钥长度不足（至少16个字符）</source>
        <translation>The secret is too short (at least 16 characters)</translation>
    </message>
    <message>
        <source>密钥只能包含 A-Z 和 2-7（空格和 = 除外）</source>
        <translation>The secret may only contain A-Z and 2-7 (besides spaces and =)</translation>
    </message>
    <message>
        <source>添加验证器</source>
        <translation>Add authenticator</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>二维码</source>
        <translation>QR code</translation>
    </message>
    <message>
        <source>手动输入</source>
        <translation>Enter manually</translation>
    </message>
    <message>
        <source>粘贴链接</source>
        <translation>Paste link</translation>
    </message>
    <message>
        <source>上传图片</source>
        <translation>Upload image</translation>
    </message>
    <message>
        <source>粘贴截图</source>
        <translation>Paste screenshot</translation>
    </message>
    <message>
        <source>正在识别二维码…</source>
        <translation>Reading the QR code…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消识别</source>
        <translation>Cancel reading</translation>
    </message>
    <message>
        <source>图片预览</source>
        <translation>Image preview</translation>
    </message>
    <message>
        <source>上传二维码图片或粘贴截图</source>
        <translation>Upload a QR code image or paste a screenshot</translation>
    </message>
    <message>
        <source>发行者（可选）</source>
        <translation>Issuer (optional)</translation>
    </message>
    <message>
        <source>例如：Google、GitHub</source>
        <translation>e.g. Google, GitHub</translation>
    </message>
    <message>
        <source>账户</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>例如：user@example.com</source>
        <translation>e.g. user@example.com</translation>
    </message>
    <message>
        <source>密钥（Secret Key）</source>
        <translation>Secret key</translation>
    </message>
    <message>
        <source>Base32 编码的密钥</source>
        <translation>Base32-encoded secret</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>otpauth:// 链接</source>
        <translation>otpauth:// link</translation>
    </message>
    <message>
        <source>从剪贴板粘贴</source>
        <translation>Paste from clipboard</translation>
    </message>
    <message>
        <source>选择二维码图片</source>
        <translation>Choose a QR code image</translation>
    </message>
    <message>
        <source>图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)</source>
        <translation>Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)</translation>
    </message>
    <message>
        <source>读取图片失败: </source>
        <translation>Could not read the image: </translation>
    </message>
    <message>
        <source>读取剪贴板失败: </source>
        <translation>Could not read the clipboard: </translation>
    </message>
    <message>
        <source>剪贴板中没有图片</source>
        <translation>There is no image on the clipboard</translation>
    </message>
    <message>
        <source>未能在图片中识别到二维码</source>
        <translation>No QR code was found in the image</translation>
    </message>
    <message>
        <source>二维码内容不是有效的验证器链接
识别内容: </source>
        <translation>The QR code does not hold a valid authenticator link
Read: </translation>
    </message>
    <message>
        <source>无法解析此二维码，请检查是否为双重验证二维码</source>
        <translation>This QR code cannot be read; check that it is a two-factor authentication QR code</translation>
    </message>
    <message>
        <source>二维码解析失败: </source>
        <translation>Could not read the QR code: </translation>
    </message>
    <message>
        <source>请输入账户</source>
        <translation>Enter the account</translation>
    </message>
    <message>
        <source>添加失败: </source>
        <translation>Could not add: </translation>
    </message>
    <message>
        <source>请输入 otpauth:// 链接</source>
        <translation>Enter an otpauth:// link</translation>
    </message>
    <message>
        <source>无效的链接格式，应以 otpauth:// 开头</source>
        <translation>Invalid link format; it should start with otpauth://</translation>
    </message>
    <message>
        <source>无法解析此链接，请检查格式</source>
        <translation>This link cannot be read; check its format</translation>
    </message>
</context>
<context>
    <name>qm::ApiHelpDialog</name>
    <message>
        <source>curl -X POST %1 \
  -H &quot;Authorization: Bearer YOUR_TOKEN&quot; \
  -H &quot;Content-Type: application/json&quot; \
  -H &apos;If-Match: &quot;etag-of-the-last-download&quot;&apos; \
  -d &apos;{
    &quot;device_id&quot;: &quot;3f2b8c1e-5d4a-4e6f-9a7b-0c1d2e3f4a5b&quot;,
    &quot;timestamp&quot;: 1705742400,
    &quot;encrypted_data&quot;: &quot;%2&quot;,
    &quot;version&quot;: &quot;1.0&quot;
  }&apos;

响应: 200 或 201，带 ETag 响应头（正文不读取）
412: 服务器上的数据已被其他设备更新（If-Match 不符，或首次上传时已有数据）</source>
        <translation>curl -X POST %1 \
  -H &quot;Authorization: Bearer YOUR_TOKEN&quot; \
  -H &quot;Content-Type: application/json&quot; \
  -H &apos;If-Match: &quot;etag-of-the-last-download&quot;&apos; \
  -d &apos;{
    &quot;device_id&quot;: &quot;3f2b8c1e-5d4a-4e6f-9a7b-0c1d2e3f4a5b&quot;,
    &quot;timestamp&quot;: 1705742400,
    &quot;encrypted_data&quot;: &quot;%2&quot;,
    &quot;version&quot;: &quot;1.0&quot;
  }&apos;

Response: 200 or 201, with an ETag header (the body is not read)
412: another device has updated the data on the server (If-Match does not match, or data exists at the first upload)</translation>
    </message>
    <message>
        <source>curl -X GET %1 \
  -H &quot;Authorization: Bearer YOUR_TOKEN&quot;

响应示例: 200，Content-Type: application/json，带 ETag 响应头；
正文是最近一次上传的 encrypted_data 所含的文档本身（不是上传的外层结构）。
服务器上还没有数据时回复 204（无正文）。
{
  &quot;version&quot;: &quot;1.0&quot;,
  &quot;format&quot;: &quot;quillmere-encrypted&quot;,
  &quot;encrypted&quot;: true,
  &quot;salt&quot;: &quot;000102030405060708090a0b0c0d0e0f&quot;,
  &quot;kdf&quot;: {&quot;name&quot;: &quot;PBKDF2-HMAC-SHA256&quot;, &quot;iterations&quot;: 100000, &quot;keyLength&quot;: 32},
  &quot;data&quot;: {
    &quot;nonce&quot;: &quot;AAECAwQFBgcICQoL&quot;,
    &quot;ciphertext&quot;: &quot;q83vEjRWeJA=&quot;,
    &quot;tag&quot;: &quot;AAECAwQFBgcICQoLDA0ODw==&quot;
  },
  &quot;checksum&quot;: &quot;e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855&quot;,
  &quot;exportedAt&quot;: &quot;2024-01-20T09:20:00.000&quot;
}</source>
        <translation>curl -X GET %1 \
  -H &quot;Authorization: Bearer YOUR_TOKEN&quot;

Example response: 200, Content-Type: application/json, with an ETag header;
the body is the document held in the encrypted_data of the last upload (not the upload&apos;s outer structure).
When the server has no data yet, it answers 204 (no body).
{
  &quot;version&quot;: &quot;1.0&quot;,
  &quot;format&quot;: &quot;quillmere-encrypted&quot;,
  &quot;encrypted&quot;: true,
  &quot;salt&quot;: &quot;000102030405060708090a0b0c0d0e0f&quot;,
  &quot;kdf&quot;: {&quot;name&quot;: &quot;PBKDF2-HMAC-SHA256&quot;, &quot;iterations&quot;: 100000, &quot;keyLength&quot;: 32},
  &quot;data&quot;: {
    &quot;nonce&quot;: &quot;AAECAwQFBgcICQoL&quot;,
    &quot;ciphertext&quot;: &quot;q83vEjRWeJA=&quot;,
    &quot;tag&quot;: &quot;AAECAwQFBgcICQoLDA0ODw==&quot;
  },
  &quot;checksum&quot;: &quot;e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855&quot;,
  &quot;exportedAt&quot;: &quot;2024-01-20T09:20:00.000&quot;
}</translation>
    </message>
    <message>
        <source>REST API 文档</source>
        <translation>REST API documentation</translation>
    </message>
    <message>
        <source>您的同步服务器需要实现以下 REST API 接口。所有数据均为 AES-256-GCM 加密后的密文。</source>
        <translation>Your sync server needs to implement the following REST API. All data is ciphertext encrypted with AES-256-GCM.</translation>
    </message>
    <message>
        <source>上传加密数据</source>
        <translation>Upload encrypted data</translation>
    </message>
    <message>
        <source>将本地加密数据上传到服务器</source>
        <translation>Upload the local encrypted data to the server</translation>
    </message>
    <message>
        <source>下载加密数据</source>
        <translation>Download encrypted data</translation>
    </message>
    <message>
        <source>从服务器获取最新的加密数据</source>
        <translation>Fetch the latest encrypted data from the server</translation>
    </message>
    <message>
        <source>认证说明</source>
        <translation>Authentication</translation>
    </message>
    <message>
        <source>• Bearer Token: 在请求头中添加 Authorization: Bearer &lt;token&gt;</source>
        <translation>• Bearer Token: add Authorization: Bearer &lt;token&gt; to the request headers</translation>
    </message>
    <message>
        <source>• Basic Auth: 在请求头中添加 Authorization: Basic &lt;base64(username:password)&gt;</source>
        <translation>• Basic Auth: add Authorization: Basic &lt;base64(username:password)&gt; to the request headers</translation>
    </message>
    <message>
        <source>• 自定义: 使用自定义请求头进行认证</source>
        <translation>• Custom: authenticate with a custom request header</translation>
    </message>
    <message>
        <source>• 认证失败时回复 401</source>
        <translation>• Answer 401 when authentication fails</translation>
    </message>
    <message>
        <source>数据格式</source>
        <translation>Data format</translation>
    </message>
    <message>
        <source>• device_id: 设备唯一标识符（UUID）</source>
        <translation>• device_id: unique device identifier (UUID)</translation>
    </message>
    <message>
        <source>• timestamp: Unix 时间戳（秒）</source>
        <translation>• timestamp: Unix time (seconds)</translation>
    </message>
    <message>
        <source>• encrypted_data: 加密备份文档的 JSON 文本（字符串，不是 Base64）；下载时原样返回该文档</source>
        <translation>• encrypted_data: the JSON text of the encrypted backup document (a string, not Base64); a download returns this document as it is</translation>
    </message>
    <message>
        <source>• version: 数据版本号（当前为 &quot;1.0&quot;）</source>
        <translation>• version: data version (currently &quot;1.0&quot;)</translation>
    </message>
    <message>
        <source>• 上传带 If-Match（上次的 ETag）或 If-None-Match: *（首次上传）；不符时回复 412</source>
        <translation>• An upload carries If-Match (the last ETag) or If-None-Match: * (first upload); answer 412 when it does not match</translation>
    </message>
    <message>
        <source> 示例</source>
        <translation> Example</translation>
    </message>
</context>
<context>
    <name>qm::AppVersionLabel</name>
    <message>
        <source>版本 </source>
        <translation>Version </translation>
    </message>
</context>
<context>
    <name>qm::AuthScreen</name>
    <message>
        <source>输入主密码解锁</source>
        <translation>Enter your master password to unlock</translation>
    </message>
    <message>
        <source>主密码</source>
        <translation>Master password</translation>
    </message>
    <message>
        <source>解锁</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>请输入主密码以启用指纹解锁</source>
        <translation>Enter the master password to enable fingerprint unlock</translation>
    </message>
    <message>
        <source>自动解锁失败，请手动输入密码</source>
        <translation>Automatic unlock failed. Enter your password.</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Enter a password</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Wrong password</translation>
    </message>
</context>
<context>
    <name>qm::ChangePasswordDialog</name>
    <message>
        <source>修改主密码</source>
        <translation>Change master password</translation>
    </message>
    <message>
        <source>当前密码</source>
        <translation>Current password</translation>
    </message>
    <message>
        <source>新密码</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>确认新密码</source>
        <translation>Confirm new password</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>请输入当前密码</source>
        <translation>Enter the current password</translation>
    </message>
    <message>
        <source>修改失败: </source>
        <translation>Change failed: </translation>
    </message>
    <message>
        <source>密码已成功修改</source>
        <translation>Password changed</translation>
    </message>
    <message>
        <source>当前密码不正确</source>
        <translation>The current password is wrong</translation>
    </message>
</context>
<context>
    <name>qm::ClipboardCountdown</name>
    <message>
        <source>剪贴板将在 %1 秒后清除</source>
        <translation>The clipboard will be cleared in %1 s</translation>
    </message>
</context>
<context>
    <name>qm::DialogHeader</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>qm::EncryptionChoiceDialog</name>
    <message>
        <source>加密方式</source>
        <translation>Encryption</translation>
    </message>
    <message>
        <source>请选择加密方式：</source>
        <translation>Choose how to encrypt:</translation>
    </message>
    <message>
        <source>使用当前主密码</source>
        <translation>Use the current master password</translation>
    </message>
    <message>
        <source>使用您当前登录的主密码加密（推荐）</source>
        <translation>Encrypt with the master password you are signed in with (recommended)</translation>
    </message>
    <message>
        <source>使用自定义密码</source>
        <translation>Use a custom password</translation>
    </message>
    <message>
        <source>使用不同的密码加密，可用于多个密码库</source>
        <translation>Encrypt with a different password, usable across several vaults</translation>
    </message>
</context>
<context>
    <name>qm::ExportSuccessDialog</name>
    <message>
        <source>备份导出成功！</source>
        <translation>Backup exported.</translation>
    </message>
    <message>
        <source>您的加密备份已保存到：</source>
        <translation>Your encrypted backup was saved to:</translation>
    </message>
    <message>
        <source>备份文件路径</source>
        <translation>Backup file path</translation>
    </message>
    <message>
        <source>🔒 此备份使用您的主密码加密，请妥善保管备份文件和主密码。</source>
        <translation>🔒 This backup is encrypted with your master password. Keep the backup file and the master password safe.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>qm::FingerprintPromptAuthenticator</name>
    <message>
        <source>请验证指纹以解锁 Quillmere</source>
        <translation>Verify your fingerprint to unlock Quillmere</translation>
    </message>
</context>
<context>
    <name>qm::FingerprintPromptDialog</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>未能读取指纹，请重新放置手指</source>
        <translation>The fingerprint could not be read. Place your finger again.</translation>
    </message>
</context>
<context>
    <name>qm::ForeignFormatDialog</name>
    <message>
        <source>文件格式</source>
        <translation>File format</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>qm::ForeignImportPreviewDialog</name>
    <message>
        <source>从其他应用导入</source>
        <translation>Import from another app</translation>
    </message>
    <message>
        <source>将要导入的项目</source>
        <translation>Items to import</translation>
    </message>
    <message>
        <source>无法导入的条目（不会导入）</source>
        <translation>Items that cannot be imported (left out)</translation>
    </message>
    <message>
        <source>无法导入的条目</source>
        <translation>Items that cannot be imported</translation>
    </message>
    <message>
        <source>确认后才会保存；导入前会先备份当前数据。</source>
        <translation>Nothing is saved until you confirm; the current data is backed up before the import.</translation>
    </message>
    <message>
        <source>确认导入</source>
        <translation>Import</translation>
    </message>
</context>
<context>
    <name>qm::ForeignImportPreviewModel</name>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>分组</source>
        <translation>Group</translation>
    </message>
</context>
<context>
    <name>qm::GroupChipsRow</name>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>删除分组</source>
        <translation>Delete group</translation>
    </message>
    <message>
        <source>删除分组 </source>
        <translation>Delete group </translation>
    </message>
    <message>
        <source>新增分组</source>
        <translation>New group</translation>
    </message>
</context>
<context>
    <name>qm::HealthListModel</name>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
</context>
<context>
    <name>qm::HealthReport</name>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation>Unlock Quillmere first</translation>
    </message>
</context>
<context>
    <name>qm::HomeScreen</name>
    <message>
        <source>密码</source>
        <translation>Passwords</translation>
    </message>
    <message>
        <source>验证器</source>
        <translation>2FA codes</translation>
    </message>
    <message>
        <source>操作日志</source>
        <translation>Activity log</translation>
    </message>
    <message>
        <source>同步</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>立即锁定 (Ctrl+L)</source>
        <translation>Lock now (Ctrl+L)</translation>
    </message>
    <message>
        <source>立即锁定</source>
        <translation>Lock now</translation>
    </message>
    <message>
        <source>展开</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>收起</source>
        <translation>Collapse</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Lock</translation>
    </message>
</context>
<context>
    <name>qm::ImportConfirmDialog</name>
    <message>
        <source>确认导入备份</source>
        <translation>Confirm backup import</translation>
    </message>
    <message>
        <source>导入备份将覆盖现有数据，建议先导出当前数据作为备份。</source>
        <translation>Importing a backup overwrites the existing data. Export the current data as a backup first.</translation>
    </message>
    <message>
        <source>无法读取备份文件信息</source>
        <translation>Cannot read the backup file&apos;s details</translation>
    </message>
    <message>
        <source>确认导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>加密状态</source>
        <translation>Encryption</translation>
    </message>
    <message>
        <source>已加密</source>
        <translation>Encrypted</translation>
    </message>
    <message>
        <source>未加密</source>
        <translation>Not encrypted</translation>
    </message>
    <message>
        <source>导出时间</source>
        <translation>Exported</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>File size</translation>
    </message>
</context>
<context>
    <name>qm::LabeledField</name>
    <message>
        <source>显示密码</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>隐藏密码</source>
        <translation>Hide password</translation>
    </message>
</context>
<context>
    <name>qm::LanguageChoiceDialog</name>
    <message>
        <source>跟随系统</source>
        <translation>Follow system</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>重新启动 Quillmere 后生效</source>
        <translation>Takes effect when Quillmere restarts</translation>
    </message>
</context>
<context>
    <name>qm::LogListModel</name>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>qm::LogsLayout</name>
    <message>
        <source>敏感操作日志</source>
        <translation>Sensitive activity log</translation>
    </message>
    <message>
        <source>记录所有敏感操作，包括查看、添加、编辑和删除密码</source>
        <translation>Records every sensitive action, including viewing, adding, editing and deleting passwords</translation>
    </message>
    <message>
        <source>操作日志列表</source>
        <translation>Activity log list</translation>
    </message>
    <message>
        <source>暂无操作日志</source>
        <translation>No activity yet</translation>
    </message>
</context>
<context>
    <name>qm::LogsScreen</name>
    <message>
        <source>导出日志</source>
        <translation>Export log</translation>
    </message>
    <message>
        <source>日志总数: %1</source>
        <translation>Total entries: %1</translation>
    </message>
    <message>
        <source>请选择导出格式:</source>
        <translation>Choose an export format:</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>文本格式</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>JSON格式</source>
        <translation>JSON</translation>
    </message>
    <message>
        <source>日志类型</source>
        <translation>Log type</translation>
    </message>
    <message>
        <source>全部日志</source>
        <translation>All logs</translation>
    </message>
    <message>
        <source>系统日志</source>
        <translation>System log</translation>
    </message>
    <message>
        <source>用户操作</source>
        <translation>User actions</translation>
    </message>
    <message>
        <source>过滤日志级别</source>
        <translation>Filter by log level</translation>
    </message>
    <message>
        <source>自动滚动: 开</source>
        <translation>Auto-scroll: on</translation>
    </message>
    <message>
        <source>清除日志</source>
        <translation>Clear log</translation>
    </message>
    <message>
        <source>搜索日志...</source>
        <translation>Search log...</translation>
    </message>
    <message>
        <source>搜索日志</source>
        <translation>Search log</translation>
    </message>
    <message>
        <source>清除搜索</source>
        <translation>Clear search</translation>
    </message>
    <message>
        <source>日志列表</source>
        <translation>Log list</translation>
    </message>
    <message>
        <source>未找到匹配的日志</source>
        <translation>No matching log entries</translation>
    </message>
    <message>
        <source>暂无日志</source>
        <translation>No log entries</translation>
    </message>
    <message>
        <source> %1 条</source>
        <translation> %1 entries</translation>
    </message>
    <message>
        <source>总计 %1</source>
        <translation>Total %1</translation>
    </message>
    <message>
        <source>自动滚动: 关</source>
        <translation>Auto-scroll: off</translation>
    </message>
    <message>
        <source>确定要清除所有日志吗？</source>
        <translation>Clear all log entries?</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>日志已导出: </source>
        <translation>Log exported: </translation>
    </message>
    <message>
        <source>导出失败: </source>
        <translation>Export failed: </translation>
    </message>
</context>
<context>
    <name>qm::MasterPasswordDialog</name>
    <message>
        <source>主密码</source>
        <translation>Master password</translation>
    </message>
    <message>
        <source>注意：如果主密码与当前登录密码不同，将使用输入的密码进行解密。</source>
        <translation>Note: if the master password differs from the one you are signed in with, the password entered is used for decryption.</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>确认密码</source>
        <translation>Confirm password</translation>
    </message>
    <message>
        <source>请输入主密码</source>
        <translation>Enter your master password</translation>
    </message>
    <message>
        <source>两次输入的密码不一致</source>
        <translation>The passwords do not match</translation>
    </message>
    <message>
        <source>验证失败: </source>
        <translation>Verification failed: </translation>
    </message>
    <message>
        <source>密码错误，无法解密数据</source>
        <translation>Wrong password; the data cannot be decrypted</translation>
    </message>
</context>
<context>
    <name>qm::Navigator</name>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>qm::NoticeOverlay</name>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
</context>
<context>
    <name>qm::PasswordCardDelegate</name>
    <message>
        <source>显示密码</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>复制密码</source>
        <translation>Copy password</translation>
    </message>
</context>
<context>
    <name>qm::PasswordCardView</name>
    <message>
        <source>密码列表</source>
        <translation>Password list</translation>
    </message>
</context>
<context>
    <name>qm::PasswordForm</name>
    <message>
        <source>分组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>密钥类型</source>
        <translation>Key type</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>例如：Google 账号</source>
        <translation>e.g. Google account</translation>
    </message>
    <message>
        <source>生成密码</source>
        <translation>Generate password</translation>
    </message>
    <message>
        <source>生成口令</source>
        <translation>Generate passphrase</translation>
    </message>
    <message>
        <source>口令：%1 个单词，约 %2 位</source>
        <translation>Passphrase: %1 words, about %2 bits</translation>
    </message>
    <message>
        <source>备注（可选）</source>
        <translation>Notes (optional)</translation>
    </message>
    <message>
        <source>启用同步</source>
        <translation>Sync this item</translation>
    </message>
    <message>
        <source>关闭后此密码仅保存在本地，不会同步到云端</source>
        <translation>When off, this password stays on this device and is not synced to the cloud</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存修改</source>
        <translation>Save changes</translation>
    </message>
    <message>
        <source>保存密码</source>
        <translation>Save password</translation>
    </message>
    <message>
        <source>解密失败</source>
        <translation>Decryption failed</translation>
    </message>
    <message>
        <source>例如：https://www.google.com</source>
        <translation>e.g. https://www.google.com</translation>
    </message>
    <message>
        <source>根据需要填写</source>
        <translation>Fill in as needed</translation>
    </message>
    <message>
        <source>密码已更新</source>
        <translation>Password updated</translation>
    </message>
    <message>
        <source>密码已保存</source>
        <translation>Password saved</translation>
    </message>
    <message>
        <source>错误: </source>
        <translation>Error: </translation>
    </message>
</context>
<context>
    <name>qm::PasswordHealthDialog</name>
    <message>
        <source>泄露密码文件：未选择</source>
        <translation>Breached passwords file: none chosen</translation>
    </message>
    <message>
        <source>密码健康</source>
        <translation>Password health</translation>
    </message>
    <message>
        <source>选择泄露密码文件…</source>
        <translation>Choose breached passwords file…</translation>
    </message>
    <message>
        <source>需要注意的项目</source>
        <translation>Items that need attention</translation>
    </message>
    <message>
        <source>忽略</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>不再检查此项目</source>
        <translation>Stop checking this item</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>正在检查…</source>
        <translation>Checking…</translation>
    </message>
    <message>
        <source>无法检查: </source>
        <translation>Cannot check: </translation>
    </message>
    <message>
        <source>已检查 %1 个项目，没有需要注意的项目</source>
        <translation>%1 items checked; none need attention</translation>
    </message>
    <message>
        <source>已检查 %1 个项目，%2 个需要注意</source>
        <translation>%1 items checked; %2 need attention</translation>
    </message>
    <message>
        <source>泄露密码文件：</source>
        <translation>Breached passwords file: </translation>
    </message>
    <message>
        <source>无法保存忽略标记</source>
        <translation>Cannot save the ignore mark</translation>
    </message>
    <message>
        <source>选择泄露密码文件</source>
        <translation>Choose breached passwords file</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>无法打开泄露密码文件: </source>
        <translation>Cannot open the breached passwords file: </translation>
    </message>
</context>
<context>
    <name>qm::PasswordHistoryPanel</name>
    <message>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>网址</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>分组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>自定义字段</source>
        <translation>Custom fields</translation>
    </message>
    <message>
        <source>同步</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>历史记录</source>
        <translation>History</translation>
    </message>
    <message>
        <source>修改了</source>
        <translation>Changed </translation>
    </message>
    <message>
        <source>暂无历史记录</source>
        <translation>No history yet</translation>
    </message>
    <message>
        <source>显示密码</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>复制密码</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>恢复此版本</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>qm::PasswordsScreen</name>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>搜索密码...</source>
        <translation>Search passwords...</translation>
    </message>
    <message>
        <source>搜索密码</source>
        <translation>Search passwords</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>New</translation>
    </message>
    <message>
        <source>新增 (Ctrl+N)</source>
        <translation>New (Ctrl+N)</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>健康</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>密码健康</source>
        <translation>Password health</translation>
    </message>
    <message>
        <source>密码健康 (Ctrl+Shift+H)</source>
        <translation>Password health (Ctrl+Shift+H)</translation>
    </message>
    <message>
        <source>回收站</source>
        <translation>Recycle Bin</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>错误: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>没有匹配的密码</source>
        <translation>No matching passwords</translation>
    </message>
    <message>
        <source>还没有密码</source>
        <translation>No passwords yet</translation>
    </message>
    <message>
        <source>换个关键词试试，按 Esc 清除搜索</source>
        <translation>Try another search term, or press Esc to clear the search</translation>
    </message>
    <message>
        <source>点击右侧按钮添加第一个密码</source>
        <translation>Click the button on the right to add your first password</translation>
    </message>
    <message>
        <source>%1 个结果</source>
        <translation>%1 results</translation>
    </message>
    <message>
        <source>已选择 %1 项</source>
        <translation>%1 selected</translation>
    </message>
    <message>
        <source>编辑密码</source>
        <translation>Edit password</translation>
    </message>
    <message>
        <source>添加密码</source>
        <translation>Add password</translation>
    </message>
    <message>
        <source>排序：</source>
        <translation>Sort: </translation>
    </message>
    <message>
        <source>复制用户名</source>
        <translation>Copy user name</translation>
    </message>
    <message>
        <source>复制密码</source>
        <translation>Copy password</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>已复制密码到剪贴板</source>
        <translation>Password copied to the clipboard</translation>
    </message>
    <message>
        <source>已复制用户名: </source>
        <translation>User name copied: </translation>
    </message>
    <message>
        <source>显示密码</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>密码: </source>
        <translation>Password: </translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>已复制到剪贴板</source>
        <translation>Copied to the clipboard</translation>
    </message>
    <message>
        <source>已复制 %1 的密码</source>
        <translation>Copied the password of %1</translation>
    </message>
    <message>
        <source>确定要删除 &quot;%1&quot; 吗？</source>
        <translation>Delete &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>已删除: </source>
        <translation>Deleted: </translation>
    </message>
    <message>
        <source>已恢复此版本</source>
        <translation>Version restored</translation>
    </message>
    <message>
        <source>已撤销删除</source>
        <translation>Deletion undone</translation>
    </message>
    <message>
        <source>确定要删除选中的 %1 个密码吗？</source>
        <translation>Delete the %1 selected passwords?</translation>
    </message>
    <message>
        <source>已删除选中的密码</source>
        <translation>Selected passwords deleted</translation>
    </message>
    <message>
        <source>已添加分组：</source>
        <translation>Group added: </translation>
    </message>
    <message>
        <source>删除分组不会删除该分组下的密码条目，确定要删除吗？</source>
        <translation>Deleting a group does not delete the passwords in it. Delete it?</translation>
    </message>
    <message>
        <source>已删除分组</source>
        <translation>Group deleted</translation>
    </message>
</context>
<context>
    <name>qm::RecycleBinModel</name>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>验证器</source>
        <translation>Authenticator</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>账户</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>删除时间</source>
        <translation>Deleted</translation>
    </message>
</context>
<context>
    <name>qm::RecycleBinScreen</name>
    <message>
        <source>删除的密码和验证器在回收站保留 30 天，之后永久删除。</source>
        <translation>Deleted passwords and authenticators stay in the Recycle Bin for 30 days, then are deleted permanently.</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>恢复 (Enter)</source>
        <translation>Restore (Enter)</translation>
    </message>
    <message>
        <source>永久删除</source>
        <translation>Delete permanently</translation>
    </message>
    <message>
        <source>永久删除 (Delete)</source>
        <translation>Delete permanently (Delete)</translation>
    </message>
    <message>
        <source>清空回收站</source>
        <translation>Empty Recycle Bin</translation>
    </message>
    <message>
        <source>回收站</source>
        <translation>Recycle Bin</translation>
    </message>
    <message>
        <source>回收站是空的</source>
        <translation>The Recycle Bin is empty</translation>
    </message>
    <message>
        <source>加载失败: </source>
        <translation>Loading failed: </translation>
    </message>
    <message>
        <source>错误: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>已恢复: </source>
        <translation>Restored: </translation>
    </message>
    <message>
        <source>确定要永久删除 &quot;%1&quot; 吗？此操作无法撤销。</source>
        <translation>Delete &quot;%1&quot; permanently? This cannot be undone.</translation>
    </message>
    <message>
        <source>已永久删除: </source>
        <translation>Deleted permanently: </translation>
    </message>
    <message>
        <source>确定要永久删除回收站中的 %1 个条目吗？此操作无法撤销。</source>
        <translation>Permanently delete the %1 items in the Recycle Bin? This cannot be undone.</translation>
    </message>
    <message>
        <source>回收站已清空</source>
        <translation>Recycle Bin emptied</translation>
    </message>
</context>
<context>
    <name>qm::SettingsScreen</name>
    <message>
        <source>修改主密码</source>
        <translation>Change master password</translation>
    </message>
    <message>
        <source>自动锁定</source>
        <translation>Auto-lock</translation>
    </message>
    <message>
        <source>密码验证超时</source>
        <translation>Password verification timeout</translation>
    </message>
    <message>
        <source>生物识别解锁</source>
        <translation>Biometric unlock</translation>
    </message>
    <message>
        <source>指纹完全解锁</source>
        <translation>Full fingerprint unlock</translation>
    </message>
    <message>
        <source>主题颜色</source>
        <translation>Theme color</translation>
    </message>
    <message>
        <source>自动更新</source>
        <translation>Automatic updates</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>系统日志</source>
        <translation>System log</translation>
    </message>
    <message>
        <source>数据存储目录</source>
        <translation>Data folder</translation>
    </message>
    <message>
        <source>已启用</source>
        <translation>On</translation>
    </message>
    <message>
        <source>已禁用</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>安全设置</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>更改您的访问密码</source>
        <translation>Change your access password</translation>
    </message>
    <message>
        <source>外观</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>自定义应用主题颜色</source>
        <translation>Customize the app&apos;s theme color</translation>
    </message>
    <message>
        <source>数据存储</source>
        <translation>Data storage</translation>
    </message>
    <message>
        <source>导出备份</source>
        <translation>Export backup</translation>
    </message>
    <message>
        <source>下载加密备份文件</source>
        <translation>Download an encrypted backup file</translation>
    </message>
    <message>
        <source>导入备份</source>
        <translation>Import backup</translation>
    </message>
    <message>
        <source>从加密备份文件恢复</source>
        <translation>Restore from an encrypted backup file</translation>
    </message>
    <message>
        <source>系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>查看应用是否有新版本</source>
        <translation>See whether a new version is available</translation>
    </message>
    <message>
        <source>查看应用程序运行日志</source>
        <translation>View the app&apos;s activity log</translation>
    </message>
    <message>
        <source>错误: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>%1 - 不操作时自动锁定</source>
        <translation>%1 - locks automatically when idle</translation>
    </message>
    <message>
        <source>%1 - 敏感操作需验证</source>
        <translation>%1 - sensitive actions need verification</translation>
    </message>
    <message>
        <source>每24小时自动检查</source>
        <translation>Checks every 24 hours</translation>
    </message>
    <message>
        <source>已启用 - 指纹可直接解锁</source>
        <translation>On - fingerprint unlocks directly</translation>
    </message>
    <message>
        <source>已禁用 - 指纹后需输入密码</source>
        <translation>Off - password needed after fingerprint</translation>
    </message>
    <message>
        <source>已禁用指纹完全解锁</source>
        <translation>Full fingerprint unlock turned off</translation>
    </message>
    <message>
        <source>此设备无法使用生物识别，不能启用指纹完全解锁</source>
        <translation>Biometrics are not available on this device, so full fingerprint unlock cannot be turned on</translation>
    </message>
    <message>
        <source>启用指纹完全解锁</source>
        <translation>Turn on full fingerprint unlock</translation>
    </message>
    <message>
        <source>启用后，您可以使用指纹直接解锁应用，无需输入主密码。

为了安全，需要验证您的主密码。</source>
        <translation>When on, your fingerprint unlocks the app directly, without the master password.

For your security, verify your master password.</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请输入主密码以继续</source>
        <translation>Enter the master password to continue</translation>
    </message>
    <message>
        <source>验证主密码</source>
        <translation>Verify master password</translation>
    </message>
    <message>
        <source>已启用指纹完全解锁</source>
        <translation>Full fingerprint unlock turned on</translation>
    </message>
    <message>
        <source>启用失败: </source>
        <translation>Could not turn on: </translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>%1 - 重新启动后生效</source>
        <translation>%1 - applies after a restart</translation>
    </message>
</context>
<context>
    <name>qm::SetupPasswordScreen</name>
    <message>
        <source>设置 Quillmere</source>
        <translation>Set up Quillmere</translation>
    </message>
    <message>
        <source>创建您的主密码</source>
        <translation>Create your master password</translation>
    </message>
    <message>
        <source>此密码将加密您所有数据。请设置一个强密码并牢记 - 它无法被恢复！</source>
        <translation>This password encrypts all your data. Choose a strong password and remember it - it cannot be recovered!</translation>
    </message>
    <message>
        <source>主密码</source>
        <translation>Master password</translation>
    </message>
    <message>
        <source>至少 8 个字符</source>
        <translation>At least 8 characters</translation>
    </message>
    <message>
        <source>确认密码</source>
        <translation>Confirm password</translation>
    </message>
    <message>
        <source>启用指纹直接解锁</source>
        <translation>Unlock directly with fingerprint</translation>
    </message>
    <message>
        <source>启用后，可以使用指纹快速解锁，无需输入主密码</source>
        <translation>When on, your fingerprint unlocks quickly, without the master password</translation>
    </message>
    <message>
        <source>创建密码库</source>
        <translation>Create vault</translation>
    </message>
    <message>
        <source>创建密码库失败: </source>
        <translation>Could not create the vault: </translation>
    </message>
</context>
<context>
    <name>qm::StartupErrorWindow</name>
    <message>
        <source>Quillmere 无法启动</source>
        <translation>Quillmere cannot start</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>qm::StorageDirectoryDialog</name>
    <message>
        <source>数据存储目录</source>
        <translation>Data folder</translation>
    </message>
    <message>
        <source>更改存储目录会将所有现有数据迁移到新位置。请确保选择的目录有足够的磁盘空间。</source>
        <translation>Changing the data folder moves all existing data to the new location. Make sure the chosen folder has enough disk space.</translation>
    </message>
    <message>
        <source>当前目录</source>
        <translation>Current folder</translation>
    </message>
    <message>
        <source>新存储目录</source>
        <translation>New data folder</translation>
    </message>
    <message>
        <source>请输入绝对路径，留空则使用默认目录</source>
        <translation>Enter an absolute path, or leave empty for the default folder</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>更改目录</source>
        <translation>Change folder</translation>
    </message>
    <message>
        <source>替换旧副本</source>
        <translation>Replace old copy</translation>
    </message>
    <message>
        <source>目标目录中有此密码库的旧副本。要用当前数据替换它吗？</source>
        <translation>The target folder holds an old copy of this vault. Replace it with the current data?</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>更改失败: </source>
        <translation>Change failed: </translation>
    </message>
    <message>
        <source>存储目录已更改为默认位置</source>
        <translation>The data folder was changed to the default location</translation>
    </message>
    <message>
        <source>存储目录已更改，数据已迁移</source>
        <translation>The data folder was changed and the data moved</translation>
    </message>
</context>
<context>
    <name>qm::SyncButtons</name>
    <message>
        <source>上传到服务器</source>
        <translation>Upload to server</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>从服务器下载</source>
        <translation>Download from server</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>此密码将用于加密备份数据</source>
        <translation>This password encrypts the backup data</translation>
    </message>
    <message>
        <source>输入加密密码</source>
        <translation>Enter encryption password</translation>
    </message>
    <message>
        <source>上传将覆盖服务器上的数据，使用自定义密码加密，是否继续？</source>
        <translation>The upload overwrites the data on the server and is encrypted with a custom password. Continue?</translation>
    </message>
    <message>
        <source>上传将覆盖服务器上的数据，是否继续？</source>
        <translation>The upload overwrites the data on the server. Continue?</translation>
    </message>
    <message>
        <source>确认上传</source>
        <translation>Confirm upload</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>服务器上的数据已更新</source>
        <translation>The data on the server has changed</translation>
    </message>
    <message>
        <source>仍然覆盖</source>
        <translation>Overwrite anyway</translation>
    </message>
    <message>
        <source>确认下载</source>
        <translation>Confirm download</translation>
    </message>
    <message>
        <source>下载将覆盖本地数据，建议先上传备份。是否继续？</source>
        <translation>The download overwrites the local data; upload a backup first. Continue?</translation>
    </message>
</context>
<context>
    <name>qm::SyncScreen</name>
    <message>
        <source>未配置同步服务器</source>
        <translation>No sync server configured</translation>
    </message>
    <message>
        <source>错误: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>同步与备份</source>
        <translation>Sync and backup</translation>
    </message>
    <message>
        <source>同步帮助</source>
        <translation>Sync help</translation>
    </message>
    <message>
        <source>管理数据同步和备份</source>
        <translation>Manage data sync and backups</translation>
    </message>
    <message>
        <source>同步配置</source>
        <translation>Sync settings</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Configure</translation>
    </message>
    <message>
        <source>导入导出</source>
        <translation>Import and export</translation>
    </message>
    <message>
        <source>导出备份</source>
        <translation>Export backup</translation>
    </message>
    <message>
        <source>下载加密备份文件</source>
        <translation>Download an encrypted backup file</translation>
    </message>
    <message>
        <source>导入备份</source>
        <translation>Import backup</translation>
    </message>
    <message>
        <source>从备份文件恢复数据</source>
        <translation>Restore data from a backup file</translation>
    </message>
    <message>
        <source>从其他应用导入</source>
        <translation>Import from another app</translation>
    </message>
    <message>
        <source>浏览器、KeePassXC、Bitwarden、Aegis、2FAS 的导出文件</source>
        <translation>Export files from browsers, KeePassXC, Bitwarden, Aegis, 2FAS</translation>
    </message>
    <message>
        <source>导出到其他应用</source>
        <translation>Export to another app</translation>
    </message>
    <message>
        <source>未加密的 KeePassXC CSV 或 Bitwarden JSON，需验证主密码</source>
        <translation>Unencrypted KeePassXC CSV or Bitwarden JSON; needs the master password</translation>
    </message>
    <message>
        <source>数据存储</source>
        <translation>Data storage</translation>
    </message>
    <message>
        <source>数据存储目录</source>
        <translation>Data folder</translation>
    </message>
</context>
<context>
    <name>qm::SyncSettingsDialog</name>
    <message>
        <source>同步设置</source>
        <translation>Sync settings</translation>
    </message>
    <message>
        <source>API 文档</source>
        <translation>API docs</translation>
    </message>
    <message>
        <source>配置您自己的同步服务器。所有数据在上传前都会被加密。</source>
        <translation>Set up your own sync server. All data is encrypted before upload.</translation>
    </message>
    <message>
        <source>服务器地址</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>认证方式</source>
        <translation>Authentication</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>请求头名称</source>
        <translation>Header name</translation>
    </message>
    <message>
        <source>请求头值</source>
        <translation>Header value</translation>
    </message>
    <message>
        <source>自动同步间隔</source>
        <translation>Automatic sync interval</translation>
    </message>
    <message>
        <source>测试连接</source>
        <translation>Test connection</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>请输入服务器地址</source>
        <translation>Enter the server address</translation>
    </message>
    <message>
        <source>保存失败: </source>
        <translation>Save failed: </translation>
    </message>
    <message>
        <source>同步设置已保存</source>
        <translation>Sync settings saved</translation>
    </message>
</context>
<context>
    <name>qm::ThemeColorDialog</name>
    <message>
        <source>主题颜色</source>
        <translation>Theme color</translation>
    </message>
    <message>
        <source>当前颜色</source>
        <translation>Current color</translation>
    </message>
</context>
<context>
    <name>qm::TotpDetailPanel</name>
    <message>
        <source>发行者</source>
        <translation>Issuer</translation>
    </message>
    <message>
        <source>账户</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>位数</source>
        <translation>Digits</translation>
    </message>
    <message>
        <source>算法</source>
        <translation>Algorithm</translation>
    </message>
    <message>
        <source>验证器详情</source>
        <translation>Authenticator details</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>剩余时间</source>
        <translation>Time left</translation>
    </message>
    <message>
        <source>复制验证码</source>
        <translation>Copy code</translation>
    </message>
    <message>
        <source>显示二维码</source>
        <translation>Show QR code</translation>
    </message>
    <message>
        <source>删除验证器</source>
        <translation>Delete authenticator</translation>
    </message>
    <message>
        <source>二维码</source>
        <translation>QR code</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 位</source>
        <translation>%1 digits</translation>
    </message>
    <message>
        <source>无法生成验证码</source>
        <translation>Cannot generate a code</translation>
    </message>
    <message>
        <source>隐藏二维码</source>
        <translation>Hide QR code</translation>
    </message>
</context>
<context>
    <name>qm::TotpScreen</name>
    <message>
        <source>双重因子验证</source>
        <translation>Authenticator</translation>
    </message>
    <message>
        <source>添加验证器</source>
        <translation>Add authenticator</translation>
    </message>
    <message>
        <source>添加验证器 (Ctrl+N)</source>
        <translation>Add authenticator (Ctrl+N)</translation>
    </message>
    <message>
        <source>回收站</source>
        <translation>Recycle Bin</translation>
    </message>
    <message>
        <source>暂无验证器</source>
        <translation>No authenticators yet</translation>
    </message>
    <message>
        <source>点击上方按钮添加双重因子验证</source>
        <translation>Click the button above to add two-factor authentication</translation>
    </message>
    <message>
        <source>验证器列表</source>
        <translation>Authenticator list</translation>
    </message>
    <message>
        <source>加载失败: </source>
        <translation>Loading failed: </translation>
    </message>
    <message>
        <source>已复制 %1 的验证码</source>
        <translation>Copied the code of %1</translation>
    </message>
    <message>
        <source>确定要删除 %1 的验证器吗？</source>
        <translation>Delete the authenticator of %1?</translation>
    </message>
    <message>
        <source>删除验证器</source>
        <translation>Delete authenticator</translation>
    </message>
    <message>
        <source>错误: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>已删除: </source>
        <translation>Deleted: </translation>
    </message>
    <message>
        <source>已撤销删除</source>
        <translation>Deletion undone</translation>
    </message>
    <message>
        <source>显示二维码</source>
        <translation>Show QR code</translation>
    </message>
</context>
<context>
    <name>qm::UpdateDownloader</name>
    <message>
        <source>计算中...</source>
        <translation>Calculating...</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>下载失败：更新信息缺少MD5校验值，无法验证安装文件</source>
        <translation>Download failed: the update information has no MD5 checksum, so the installer cannot be verified</translation>
    </message>
    <message>
        <source>下载失败：下载地址不包含有效的文件名</source>
        <translation>Download failed: the download address has no valid file name</translation>
    </message>
    <message>
        <source>下载失败：文件大小不匹配</source>
        <translation>Download failed: the file size does not match</translation>
    </message>
    <message>
        <source>下载失败：文件不存在</source>
        <translation>Download failed: the file does not exist</translation>
    </message>
    <message>
        <source>下载失败：文件校验失败，MD5 与更新信息不一致</source>
        <translation>Download failed: the file check failed; the MD5 does not match the update information</translation>
    </message>
    <message>
        <source>下载已取消</source>
        <translation>Download cancelled</translation>
    </message>
</context>
<context>
    <name>qm::UpdateNotifier</name>
    <message>
        <source>未配置更新服务器</source>
        <translation>No update server configured</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>安装失败，请手动安装下载的更新文件</source>
        <translation>Installation failed. Install the downloaded update file manually.</translation>
    </message>
</context>
<context>
    <name>qm::UpdateScreen</name>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>网络连接失败</source>
        <translation>Network connection failed</translation>
    </message>
    <message>
        <source>无法连接到更新服务器

请检查网络连接或稍后重试</source>
        <translation>Cannot connect to the update server

Check your network connection or try again later</translation>
    </message>
    <message>
        <source>连接超时</source>
        <translation>Connection timed out</translation>
    </message>
    <message>
        <source>服务器响应超时，请稍后重试</source>
        <translation>The server did not answer in time. Try again later.</translation>
    </message>
    <message>
        <source>更新服务不可用</source>
        <translation>Update service unavailable</translation>
    </message>
    <message>
        <source>更新服务器暂时无法访问

请联系管理员检查配置</source>
        <translation>The update server cannot be reached at the moment

Ask your administrator to check the configuration</translation>
    </message>
    <message>
        <source>服务器错误</source>
        <translation>Server error</translation>
    </message>
    <message>
        <source>更新服务器出现故障

请稍后重试或联系技术支持</source>
        <translation>The update server has a fault

Try again later or contact support</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Configure</translation>
    </message>
    <message>
        <source>未配置更新服务器</source>
        <translation>No update server configured</translation>
    </message>
    <message>
        <source>检查更新失败</source>
        <translation>Update check failed</translation>
    </message>
    <message>
        <source>当前版本</source>
        <translation>Current version</translation>
    </message>
    <message>
        <source>未知版本</source>
        <translation>Unknown version</translation>
    </message>
    <message>
        <source>正在检查更新...</source>
        <translation>Checking for updates...</translation>
    </message>
    <message>
        <source>已是最新版本</source>
        <translation>Up to date</translation>
    </message>
    <message>
        <source>您当前使用的是最新版本</source>
        <translation>You are using the latest version</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>New version available</translation>
    </message>
    <message>
        <source>下载更新</source>
        <translation>Download update</translation>
    </message>
    <message>
        <source>正在下载更新...</source>
        <translation>Downloading update...</translation>
    </message>
    <message>
        <source>下载进度</source>
        <translation>Download progress</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download complete</translation>
    </message>
    <message>
        <source>更新已下载，点击安装</source>
        <translation>The update has been downloaded; click to install</translation>
    </message>
    <message>
        <source>安装更新</source>
        <translation>Install update</translation>
    </message>
    <message>
        <source>正在安装更新...</source>
        <translation>Installing update...</translation>
    </message>
    <message>
        <source>更新安装成功</source>
        <translation>Update installed</translation>
    </message>
    <message>
        <source>请重启应用以完成更新</source>
        <translation>Restart the app to finish the update</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>下载已取消</source>
        <translation>Download cancelled</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
</context>
<context>
    <name>qm::VersionInfoCard</name>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>构建号: </source>
        <translation>Build: </translation>
    </message>
</context>
</TS>
