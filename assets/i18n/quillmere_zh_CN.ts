<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AuthService</name>
    <message>
        <source>主密码已在另一个程序中更改，此处已锁定，请用新的主密码重新解锁</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupCommands</name>
    <message>
        <source>导入失败: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupFlows</name>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不能把备份写入数据目录: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件已存在，未覆盖: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是有效的 JSON 对象</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备份文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备份导出成功！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>（合并前的数据已备份到 %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入失败: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupHelper</name>
    <message>
        <source>请输入导出此备份时使用的密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入备份密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在导出备份...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择 Quillmere 备份文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在导入备份...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupPasswordRequired</name>
    <message>
        <source>请输入导出此备份时使用的密码</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupService</name>
    <message>
        <source>旧备份无法使用当前密钥解密，且缺少加密盐；请在原设备恢复后重新导出备份</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备份密码不正确或备份文件已损坏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备份文件校验和不匹配，文件可能已损坏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不支持的备份数据版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备份中的 %1 必须是列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备份加密盐格式错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法获取加密盐，请先设置主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不支持的备份版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是有效的 Quillmere 加密备份</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不支持的备份密钥派生参数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>旧备份缺少加密盐，请在原设备恢复后重新导出备份</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BiometricUnlockSettings</name>
    <message>
        <source>无法检测生物识别: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此设备无法使用生物识别</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BreachFile</name>
    <message>
        <source>泄露密码文件第 %1 行%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>超过 %1 字节</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是 40 位十六进制的 SHA-1 值</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>在哈希之后只能有 &quot;:&quot; 和次数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有按哈希升序排列</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开泄露密码文件：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取泄露密码文件：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>已锁定：超过自动锁定时间没有输入，下一条命令前需再次输入主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--force goes with --out</source>
        <translation>--force 需与 --out 一起使用</translation>
    </message>
    <message>
        <source>write an encrypted backup (under the master password); prints its path</source>
        <translation>写入加密备份（使用主密码加密）；输出其路径</translation>
    </message>
    <message>
        <source>also copy it to this file or folder (never inside the data directory; an existing file is refused)</source>
        <translation>另外复制到此文件或文件夹（不能在数据目录内；已存在的文件会被拒绝）</translation>
    </message>
    <message>
        <source>with --out: replace an existing file</source>
        <translation>与 --out 一起使用：替换已存在的文件</translation>
    </message>
    <message>
        <source>merge a backup file into the vault (a partial import exits 1)</source>
        <translation>把备份文件合并到密码库（部分导入时退出码为 1）</translation>
    </message>
    <message>
        <source>read the backup&apos;s own password (made elsewhere) from the line after the master password</source>
        <translation>从主密码之后的一行读取备份自己的密码（在别处创建的备份）</translation>
    </message>
    <message>
        <source>%1 does not run inside a shell</source>
        <translation>%1 不能在 shell 中运行</translation>
    </message>
    <message>
        <source>Try &apos;quillmere-cli --help&apos;.</source>
        <translation>请尝试 &apos;quillmere-cli --help&apos;。</translation>
    </message>
    <message>
        <source>quillmere-cli: the vault is busy: another process kept it locked for %1 s (wait longer with --wait SECONDS)</source>
        <translation>quillmere-cli: 密码库正忙：另一个进程已将其锁定 %1 秒（可用 --wait SECONDS 等待更久）</translation>
    </message>
    <message>
        <source>missing command</source>
        <translation>缺少命令</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>未知命令 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>unknown command &quot;%1 %2&quot;</source>
        <translation>未知命令 &quot;%1 %2&quot;</translation>
    </message>
    <message>
        <source>option --%1 takes no value</source>
        <translation>选项 --%1 不接受值</translation>
    </message>
    <message>
        <source>option --%1 needs a value</source>
        <translation>选项 --%1 需要一个值</translation>
    </message>
    <message>
        <source>option --%1 given twice</source>
        <translation>选项 --%1 重复给出</translation>
    </message>
    <message>
        <source>unknown option --%1</source>
        <translation>未知选项 --%1</translation>
    </message>
    <message>
        <source>missing argument</source>
        <translation>缺少参数</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>多余的参数 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--timeout needs whole seconds from 1 to 300</source>
        <translation>--timeout 需要 1 到 300 之间的整数秒</translation>
    </message>
    <message>
        <source>--totp is --field totp: give one</source>
        <translation>--totp 即 --field totp：请只给出其一</translation>
    </message>
    <message>
        <source>put an item&apos;s password (or another --field) on the clipboard and clear it after 30 s (--timeout); ID may be the id, the exact title or any unique start of the id. The vault is free again as soon as the clipboard is set. Needs a graphical session</source>
        <translation>把条目的密码（或其他 --field）复制到剪贴板，30 秒后清除（--timeout）；ID 可以是 ID、完整标题或 ID 的任意唯一前缀。剪贴板设置后密码库即被释放。需要图形界面会话</translation>
    </message>
    <message>
        <source>clear the clipboard after 1 to 300 seconds (default 30)</source>
        <translation>1 到 300 秒后清除剪贴板（默认 30）</translation>
    </message>
    <message>
        <source>the same as --field totp</source>
        <translation>等同于 --field totp</translation>
    </message>
    <message>
        <source>
options:
</source>
        <translation>
选项：
</translation>
    </message>
    <message>
        <source>unknown --%1 &quot;%2&quot; (one of: %3)</source>
        <translation>未知的 --%1 &quot;%2&quot;（可选：%3）</translation>
    </message>
    <message>
        <source>the vault folder to use instead of the one kept in the system keyring (also QUILLMERE_DATA_DIR); it opens with its own master password</source>
        <translation>要使用的密码库文件夹，代替系统密钥环中记录的文件夹（也可用 QUILLMERE_DATA_DIR）；用它自己的主密码打开</translation>
    </message>
    <message>
        <source>how long a change waits while another process changes the vault (default 5); reading never waits</source>
        <translation>另一个进程正在修改密码库时，修改操作等待的秒数（默认 5）；读取从不等待</translation>
    </message>
    <message>
        <source>only the requested data on standard output: no confirmations (export prints just the path)</source>
        <translation>标准输出只输出所请求的数据，不输出确认信息（export 只输出路径）</translation>
    </message>
    <message>
        <source>the help of the command (also -h), or of the program</source>
        <translation>命令的帮助（也可用 -h），或程序的帮助</translation>
    </message>
    <message>
        <source>the program&apos;s version (also -V)</source>
        <translation>程序的版本（也可用 -V）</translation>
    </message>
    <message>
        <source>option %1 needs a value</source>
        <translation>选项 %1 需要一个值</translation>
    </message>
    <message>
        <source>option --wait needs whole seconds from 0 to 3600</source>
        <translation>选项 --wait 需要 0 到 3600 之间的整数秒</translation>
    </message>
    <message>
        <source>option --wait given twice</source>
        <translation>选项 --wait 重复给出</translation>
    </message>
    <message>
        <source>option --data-dir needs a directory</source>
        <translation>选项 --data-dir 需要一个目录</translation>
    </message>
    <message>
        <source>option --data-dir given twice</source>
        <translation>选项 --data-dir 重复给出</translation>
    </message>
    <message>
        <source>group add needs a name</source>
        <translation>group add 需要一个名称</translation>
    </message>
    <message>
        <source>add a group (at most 5); prints its id</source>
        <translation>新增分组（最多 5 个）；输出其 ID</translation>
    </message>
    <message>
        <source>list groups (id and name)</source>
        <translation>列出分组（ID 和名称）</translation>
    </message>
    <message>
        <source>print a JSON array</source>
        <translation>输出 JSON 数组</translation>
    </message>
    <message>
        <source>delete a group given by its id or its name</source>
        <translation>按 ID 或名称删除分组</translation>
    </message>
    <message>
        <source>unknown --type &quot;%1&quot; (one of: %2)</source>
        <translation>未知的 --type &quot;%1&quot;（可选：%2）</translation>
    </message>
    <message>
        <source>unknown --sort &quot;%1&quot; (one of: %2)</source>
        <translation>未知的 --sort &quot;%1&quot;（可选：%2）</translation>
    </message>
    <message>
        <source>--notes and --notes-stdin: give one</source>
        <translation>--notes 和 --notes-stdin：请只给出其一</translation>
    </message>
    <message>
        <source>add needs --title</source>
        <translation>add 需要 --title</translation>
    </message>
    <message>
        <source>--field prints one value: not with --json or --reveal</source>
        <translation>--field 只输出一个值：不能与 --json 或 --reveal 一起使用</translation>
    </message>
    <message>
        <source>the group&apos;s name or id</source>
        <translation>分组的名称或 ID</translation>
    </message>
    <message>
        <source>The secret is the input line after the master password.</source>
        <translation>密码是主密码之后的一行输入。</translation>
    </message>
    <message>
        <source>read the notes from the rest of the input, after the secret lines (any length, any lines)</source>
        <translation>从密码行之后的其余输入读取备注（长度和行数不限）</translation>
    </message>
    <message>
        <source>ID may be the id, the exact title or any unique start of the id</source>
        <translation>ID 可以是 ID、完整标题或 ID 的任意唯一前缀</translation>
    </message>
    <message>
        <source>add a password item; prints its id. </source>
        <translation>新增密码条目；输出其 ID。</translation>
    </message>
    <message>
        <source>title (required)</source>
        <translation>标题（必填）</translation>
    </message>
    <message>
        <source>one of: %1 (default website)</source>
        <translation>可选：%1（默认 website）</translation>
    </message>
    <message>
        <source>address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>user name</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>notes</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>accept an empty password line</source>
        <translation>接受空的密码行</translation>
    </message>
    <message>
        <source>list password items (id, title, user name, type)</source>
        <translation>列出密码条目（ID、标题、用户名、类型）</translation>
    </message>
    <message>
        <source>only the items of this group (%1)</source>
        <translation>只列出此分组的条目（%1）</translation>
    </message>
    <message>
        <source>only items whose title, address or user name contain the text</source>
        <translation>只列出标题、地址或用户名包含此文本的条目</translation>
    </message>
    <message>
        <source>one of: %1 (default createdAtDescending)</source>
        <translation>可选：%1（默认 createdAtDescending）</translation>
    </message>
    <message>
        <source>show one item; </source>
        <translation>显示一个条目；</translation>
    </message>
    <message>
        <source>include the password</source>
        <translation>包括密码</translation>
    </message>
    <message>
        <source>print a JSON object</source>
        <translation>输出 JSON 对象</translation>
    </message>
    <message>
        <source>change the given fields of an item; </source>
        <translation>修改条目的指定字段；</translation>
    </message>
    <message>
        <source>title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>notes (empty: none)</source>
        <translation>备注（空：无备注）</translation>
    </message>
    <message>
        <source>one of: %1</source>
        <translation>可选：%1</translation>
    </message>
    <message>
        <source>%1 (empty: no group)</source>
        <translation>%1（空：无分组）</translation>
    </message>
    <message>
        <source>read a new password from the line after the master password</source>
        <translation>从主密码之后的一行读取新密码</translation>
    </message>
    <message>
        <source>move an item to the recycle bin (trash restore puts it back); </source>
        <translation>把条目移到回收站（trash restore 可恢复）；</translation>
    </message>
    <message>
        <source>delete it for good, with its history, past the recycle bin</source>
        <translation>不经回收站，连同历史记录永久删除</translation>
    </message>
    <message>
        <source>usage: quillmere-cli COMMAND [OPTIONS]

Secrets are read from standard input, one per line, never from arguments:
the master password first, then any further secret the command needs.
Exit codes: 0 success, 1 failure, 2 usage error.

options of every command:
</source>
        <translation>用法: quillmere-cli 命令 [选项]

密码从标准输入读取，每行一个，从不取自参数：
先是主密码，然后是命令需要的其他密码。
退出码：0 成功，1 失败，2 用法错误。

所有命令的选项：
</translation>
    </message>
    <message>
        <source>
commands:
</source>
        <translation>
命令：
</translation>
    </message>
    <message>
        <source>
quillmere-cli help COMMAND (or COMMAND --help, -h) shows a command&apos;s options; -V its version.
</source>
        <translation>
quillmere-cli help 命令（或 命令 --help、-h）显示命令的选项；-V 显示版本。
</translation>
    </message>
    <message>
        <source>no completion for &quot;%1&quot; (one of: bash, zsh, fish)</source>
        <translation>没有 &quot;%1&quot; 的补全脚本（可选：bash、zsh、fish）</translation>
    </message>
    <message>
        <source>the help of the program, or of one command</source>
        <translation>程序或某个命令的帮助</translation>
    </message>
    <message>
        <source>unlock once, then run one command per input line (secrets on the lines after it, as for single commands) until input ends; exits with the last command&apos;s code. Locks after the auto-lock time of the settings without input: the next command then reads the master password again</source>
        <translation>解锁一次，然后每行输入运行一条命令（密码写在其后的行中，与单条命令相同），直到输入结束；以最后一条命令的退出码退出。超过设置中的自动锁定时间没有输入时锁定：下一条命令会再次读取主密码</translation>
    </message>
    <message>
        <source>print the completion script for bash, zsh or fish (the build also writes them next to the program)</source>
        <translation>输出 bash、zsh 或 fish 的补全脚本（构建时也会写在程序旁边）</translation>
    </message>
    <message>
        <source>print the manual page, roff (the build also writes quillmere-cli.1)</source>
        <translation>输出 roff 格式的手册页（构建时也会写出 quillmere-cli.1）</translation>
    </message>
    <message>
        <source>secrets are not taken from arguments: give each header&apos;s value with --header-value-stdin, one per line after the master password (and the token or password), in the order of the --header options</source>
        <translation>密码不从参数中读取：请用 --header-value-stdin 给出每个请求头的值，按 --header 选项的顺序，每行一个，写在主密码（以及令牌或密码）之后</translation>
    </message>
    <message>
        <source>--auth basic needs --username</source>
        <translation>--auth basic 需要 --username</translation>
    </message>
    <message>
        <source>--auth must be bearer, basic or custom</source>
        <translation>--auth 必须是 bearer、basic 或 custom</translation>
    </message>
    <message>
        <source>--header takes only the NAME; </source>
        <translation>--header 只接受名称；</translation>
    </message>
    <message>
        <source>--header NAME and --header-value-stdin go together; </source>
        <translation>--header 名称 与 --header-value-stdin 需一起使用；</translation>
    </message>
    <message>
        <source>--%1 goes with --url</source>
        <translation>--%1 需与 --url 一起使用</translation>
    </message>
    <message>
        <source>one of: bearer, basic, custom (with --url)</source>
        <translation>可选：bearer、basic、custom（与 --url 一起使用）</translation>
    </message>
    <message>
        <source>bearer: read the token from the line after the master password</source>
        <translation>bearer：从主密码之后的一行读取令牌</translation>
    </message>
    <message>
        <source>basic: the user name</source>
        <translation>basic：用户名</translation>
    </message>
    <message>
        <source>basic: read the password from the line after the master password</source>
        <translation>basic：从主密码之后的一行读取密码</translation>
    </message>
    <message>
        <source>an extra request header (may be repeated); values from --header-value-stdin</source>
        <translation>额外的请求头（可重复）；值来自 --header-value-stdin</translation>
    </message>
    <message>
        <source>read the --header values, one per line in their order, after the master password (and the token or password)</source>
        <translation>在主密码（以及令牌或密码）之后按顺序读取 --header 的值，每行一个</translation>
    </message>
    <message>
        <source>use this server for this run instead of the stored one (nothing is stored; needs no system keyring)</source>
        <translation>本次运行使用此服务器而不是已保存的服务器（不保存任何内容；不需要系统密钥环）</translation>
    </message>
    <message>
        <source>store the sync server&apos;s address and authentication (in the system keyring)</source>
        <translation>保存同步服务器的地址和认证信息（保存在系统密钥环中）</translation>
    </message>
    <message>
        <source>the server&apos;s sync address (required)</source>
        <translation>服务器的同步地址（必填）</translation>
    </message>
    <message>
        <source>check that the server answers</source>
        <translation>检查服务器是否响应</translation>
    </message>
    <message>
        <source>send the vault as an encrypted backup, replacing the server&apos;s copy</source>
        <translation>把密码库作为加密备份上传，替换服务器上的副本</translation>
    </message>
    <message>
        <source>seal it with a password read from the input line after the master password (and the server&apos;s secret) instead of the master password</source>
        <translation>用主密码（以及服务器密码）之后一行输入的密码加密，而不是用主密码</translation>
    </message>
    <message>
        <source>replace the server&apos;s copy even when another device changed it since the last download</source>
        <translation>即使上次下载后其他设备修改过，也替换服务器上的副本</translation>
    </message>
    <message>
        <source>fetch the server&apos;s backup and merge it</source>
        <translation>下载服务器上的备份并合并</translation>
    </message>
    <message>
        <source>read the backup&apos;s own password from the input line after the master password (and the server&apos;s secret)</source>
        <translation>从主密码（以及服务器密码）之后的一行输入读取备份自己的密码</translation>
    </message>
    <message>
        <source>--%1 needs a whole number, not &quot;%2&quot;</source>
        <translation>--%1 需要整数，而不是 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>unknown --format &quot;%1&quot; (one of: %2)</source>
        <translation>未知的 --format &quot;%1&quot;（可选：%2）</translation>
    </message>
    <message>
        <source>--format must be keepassxc-csv or bitwarden-json</source>
        <translation>--format 必须是 keepassxc-csv 或 bitwarden-json</translation>
    </message>
    <message>
        <source>print a new random password, or a passphrase with --words</source>
        <translation>输出一个新的随机密码，或用 --words 输出口令</translation>
    </message>
    <message>
        <source>number of characters (default 16)</source>
        <translation>字符数（默认 16）</translation>
    </message>
    <message>
        <source>no symbols</source>
        <translation>不含符号</translation>
    </message>
    <message>
        <source>no digits</source>
        <translation>不含数字</translation>
    </message>
    <message>
        <source>leave out I, l, 1, O and 0</source>
        <translation>排除 I、l、1、O 和 0</translation>
    </message>
    <message>
        <source>at least one character of every chosen class</source>
        <translation>每类所选字符至少一个</translation>
    </message>
    <message>
        <source>a passphrase of N words from the EFF long list (its entropy on standard error)</source>
        <translation>由 EFF 长单词表中 N 个单词组成的口令（熵输出到标准错误）</translation>
    </message>
    <message>
        <source>between the words of a passphrase (default a space)</source>
        <translation>口令中单词之间的分隔符（默认空格）</translation>
    </message>
    <message>
        <source>import another app&apos;s unencrypted export</source>
        <translation>导入其他应用的未加密导出文件</translation>
    </message>
    <message>
        <source>one of: %1 (default: recognised from the file)</source>
        <translation>可选：%1（默认：根据文件识别）</translation>
    </message>
    <message>
        <source>print what would be added and store nothing</source>
        <translation>输出将要新增的内容，不保存任何内容</translation>
    </message>
    <message>
        <source>write every item unencrypted for another password manager (a new file, 0600)</source>
        <translation>为其他密码管理器写出所有条目，不加密（新文件，权限 0600）</translation>
    </message>
    <message>
        <source>keepassxc-csv or bitwarden-json</source>
        <translation>keepassxc-csv 或 bitwarden-json</translation>
    </message>
    <message>
        <source>list items whose password is weak, reused, old or breached</source>
        <translation>列出密码较弱、重复使用、过旧或已泄露的条目</translation>
    </message>
    <message>
        <source>a breached-password list (SHA-1, ordered by hash)</source>
        <translation>泄露密码列表（SHA-1，按哈希排序）</translation>
    </message>
    <message>
        <source>leave an item out of the health report</source>
        <translation>把条目排除在健康报告之外</translation>
    </message>
    <message>
        <source>take an item back into the health report</source>
        <translation>把条目重新纳入健康报告</translation>
    </message>
    <message>
        <source>secrets are not taken from arguments, where any user&apos;s process list shows them; </source>
        <translation>密码不从参数中读取，因为任何用户的进程列表都能看到参数；</translation>
    </message>
    <message>
        <source>give the otpauth link on the line after the master password: printf &apos;%s\n%s\n&apos; &quot;$MASTER&quot; &quot;$LINK&quot; | quillmere-cli totp add</source>
        <translation>请在主密码之后的一行给出 otpauth 链接：printf &apos;%s\n%s\n&apos; &quot;$MASTER&quot; &quot;$LINK&quot; | quillmere-cli totp add</translation>
    </message>
    <message>
        <source>totp add needs both --issuer and --account, or neither (link on input)</source>
        <translation>totp add 需要同时给出 --issuer 和 --account，或都不给（链接从输入读取）</translation>
    </message>
    <message>
        <source>--%1 needs a whole number</source>
        <translation>--%1 需要整数</translation>
    </message>
    <message>
        <source>--digits must be 1 to 10 and --period at least 1</source>
        <translation>--digits 必须在 1 到 10 之间，--period 至少为 1</translation>
    </message>
    <message>
        <source>--algorithm must be SHA1, SHA256 or SHA512, not &quot;%1&quot;</source>
        <translation>--algorithm 必须是 SHA1、SHA256 或 SHA512，而不是 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--time needs seconds since 1970</source>
        <translation>--time 需要自 1970 年起的秒数</translation>
    </message>
    <message>
        <source>use --secret-stdin and give the secret on the first input line</source>
        <translation>请使用 --secret-stdin，并在第一行输入密钥</translation>
    </message>
    <message>
        <source>totp code takes an ID or --secret-stdin, not both</source>
        <translation>totp code 接受 ID 或 --secret-stdin，不能同时给出</translation>
    </message>
    <message>
        <source>totp code needs an ID or --secret-stdin</source>
        <translation>totp code 需要 ID 或 --secret-stdin</translation>
    </message>
    <message>
        <source>--%1 goes with --secret-stdin</source>
        <translation>--%1 需与 --secret-stdin 一起使用</translation>
    </message>
    <message>
        <source>ID may be the id, the exact name or any unique start of the id</source>
        <translation>ID 可以是 ID、完整名称或 ID 的任意唯一前缀</translation>
    </message>
    <message>
        <source>add an authenticator entry; prints its id. Without --issuer/--account the otpauth link is the line after the master password; with them, the Base32 secret is</source>
        <translation>新增验证器；输出其 ID。不给 --issuer/--account 时，主密码之后的一行是 otpauth 链接；给出时，该行是 Base32 密钥</translation>
    </message>
    <message>
        <source>issuer (with --account)</source>
        <translation>发行者（与 --account 一起使用）</translation>
    </message>
    <message>
        <source>account (with --issuer)</source>
        <translation>账户（与 --issuer 一起使用）</translation>
    </message>
    <message>
        <source>list authenticator entries</source>
        <translation>列出验证器</translation>
    </message>
    <message>
        <source>the current code of an entry (</source>
        <translation>条目的当前验证码（</translation>
    </message>
    <message>
        <source>), or with --secret-stdin of a secret read from the first input line (no vault)</source>
        <translation>），或用 --secret-stdin 计算第一行输入的密钥的验证码（不需要密码库）</translation>
    </message>
    <message>
        <source>read a Base32 secret from the first input line</source>
        <translation>从第一行输入读取 Base32 密钥</translation>
    </message>
    <message>
        <source>with --secret-stdin: the moment (default now)</source>
        <translation>与 --secret-stdin 一起使用：时间点（默认现在）</translation>
    </message>
    <message>
        <source>with --secret-stdin: 1 to 10 (default 6)</source>
        <translation>与 --secret-stdin 一起使用：1 到 10（默认 6）</translation>
    </message>
    <message>
        <source>with --secret-stdin: seconds, at least 1 (default 30)</source>
        <translation>与 --secret-stdin 一起使用：秒数，至少 1（默认 30）</translation>
    </message>
    <message>
        <source>with --secret-stdin: one of SHA1, SHA256, SHA512 (default SHA1)</source>
        <translation>与 --secret-stdin 一起使用：SHA1、SHA256 或 SHA512（默认 SHA1）</translation>
    </message>
    <message>
        <source>removed (it would show in the process list): use --secret-stdin</source>
        <translation>已移除（它会显示在进程列表中）：请使用 --secret-stdin</translation>
    </message>
    <message>
        <source>move an entry to the recycle bin (trash restore puts it back); </source>
        <translation>把条目移到回收站（trash restore 可恢复）；</translation>
    </message>
    <message>
        <source>delete it for good, past the recycle bin</source>
        <translation>不经回收站永久删除</translation>
    </message>
    <message>
        <source>VERSION is a number from history ID (1: the newest)</source>
        <translation>VERSION 是 history ID 列出的编号（1：最新）</translation>
    </message>
    <message>
        <source>ID may be the id or any unique start of it</source>
        <translation>ID 可以是 ID 或其任意唯一前缀</translation>
    </message>
    <message>
        <source>list deleted items and authenticator entries, newest first (kept 30 days)</source>
        <translation>列出已删除的条目和验证器，最新的在前（保留 30 天）</translation>
    </message>
    <message>
        <source>put a deleted item or entry back; </source>
        <translation>恢复已删除的条目或验证器；</translation>
    </message>
    <message>
        <source>delete one record of the bin for good, or without ID empty the bin; </source>
        <translation>永久删除回收站中的一条记录，不给 ID 时清空回收站；</translation>
    </message>
    <message>
        <source>make an earlier version of an item current again (the current one is kept); </source>
        <translation>把条目的早期版本恢复为当前版本（当前版本会保留）；</translation>
    </message>
    <message>
        <source>list the earlier versions of an item, newest first (number, time, changed fields, title); </source>
        <translation>列出条目的早期版本，最新的在前（编号、时间、修改的字段、标题）；</translation>
    </message>
    <message>
        <source>box name must be a plain name, not a path: &quot;%1&quot;</source>
        <translation>box 名称必须是简单名称，不能是路径：&quot;%1&quot;</translation>
    </message>
    <message>
        <source>quillmere-cli: no such directory: </source>
        <translation>quillmere-cli: 目录不存在: </translation>
    </message>
    <message>
        <source>quillmere-cli: no such box: </source>
        <translation>quillmere-cli: box 不存在: </translation>
    </message>
    <message>
        <source>create the master password (read from standard input) for a new vault</source>
        <translation>为新密码库创建主密码（从标准输入读取）</translation>
    </message>
    <message>
        <source>change the master password: input lines are the current one, the new one, the new one again</source>
        <translation>修改主密码：输入各行依次为当前密码、新密码、再次输入新密码</translation>
    </message>
    <message>
        <source>every key and value of a box file, one JSON object per line (read-only)</source>
        <translation>box 文件的所有键和值，每行一个 JSON 对象（只读）</translation>
    </message>
    <message>
        <source>usage: </source>
        <translation>用法: </translation>
    </message>
    <message>
        <source>one of: %1 (default password; totp: ID names an authenticator entry, its current code)</source>
        <translation>可选：%1（默认 password；totp：ID 指验证器，输出其当前验证码）</translation>
    </message>
    <message>
        <source>print only this value: one of: %1 (totp: ID names an authenticator entry; its current code)</source>
        <translation>只输出此值，可选：%1（totp：ID 指验证器，输出其当前验证码）</translation>
    </message>
</context>
<context>
    <name>ClipCommands</name>
    <message>
        <source>没有可用的剪贴板（需要图形界面）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已复制到剪贴板，%1 秒后清除</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandContext</name>
    <message>
        <source>已取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>警告: %1，已在列表中标出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID 前缀不唯一：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>标题不唯一，请改用 ID：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>条目不存在: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法连接系统密钥环，使用默认数据目录: %1（可用 --data-dir 指定其他目录）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1保存在系统密钥环中，但无法连接系统密钥环（没有可用的 Secret Service）。%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开密码库：此目录中还没有 %1，主密码只记录在系统密钥环中，而系统密钥环无法连接。请在能使用系统密钥环的会话中解锁一次，此后此目录仅凭主密码即可打开。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>尚未设置主密码，请先运行 quillmere-cli init</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分组&quot;%1&quot;不存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备份密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备份密码错误</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CsvReader</name>
    <message>
        <source>CSV 文件格式错误：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV 文件不是 UTF-8 编码</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DialogButtons</name>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DialogSeam</name>
    <message>
        <source>确认删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ForeignExport</name>
    <message>
        <source>浏览器 CSV（Chrome、Edge、Firefox）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitwarden JSON（未加密）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitwarden CSV（个人或组织）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aegis JSON（未加密）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2FAS JSON（未加密）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>otpauth 链接列表（每行一个）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 应为文本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 应为整数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 应为对象</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不是对象</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>空条目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺少 type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>uris 应为列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>uris 应为对象</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>第 %1 项</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>计数器验证器（HOTP）不支持</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Steam 令牌不支持（其验证码为 5 位字母，按普通验证器保存会显示错误的验证码）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>的验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>：验证器密钥无效</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证器类型“%1”不支持</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>字段</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网址 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>其他集合：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>类型“%1”不支持</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件的表头不是 %1 格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>（关联：用户名）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>（关联：密码）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>（关联字段 %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitwarden 导出文件缺少 items 列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通行密钥（passkey）无法导入，请在原应用中保留</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>持卡人：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>品牌：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>有效期：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>公钥：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指纹：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>身份信息不支持</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>类型 %1 不支持</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aegis 导出文件缺少 entries 列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>：空条目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>：缺少 info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>：验证器参数无效</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2FAS 导出文件缺少 services 列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>计数器验证器（HOTP）或不支持的参数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>第 %1 行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>：不是有效的验证器链接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取文件: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入文件不是 JSON 对象</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这是加密的导出文件，请在原应用中导出未加密的文件后再导入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法识别的导入文件格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入文件超过 1 GB，无法导入</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ForeignImportFlow</name>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取文件: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>（导入前的数据已备份到 %1）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ForeignImportHelper</name>
    <message>
        <source>选择其他应用的导出文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出文件 (*.csv *.json *.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择文件格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法识别“%1”的格式。如果知道是哪个应用导出的，请选择它的格式：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ForeignImportPlan</name>
    <message>
        <source>原分组：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证器	</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>失败：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不支持：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>将新增 %1 个密码、%2 个验证器，跳过 %3 个重复、%4 个不支持，失败 %5 个</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>；</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>另有 %1 个同名条目（密码不同）已作为新条目导入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入完成：新增 %1 个密码、%2 个验证器，跳过 %3 个重复、%4 个不支持，失败 %5 个</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GroupCommands</name>
    <message>
        <source>分组不存在: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已删除分组</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GroupRules</name>
    <message>
        <source>最多只能创建5个分组</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分组&quot;%1&quot;已存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无分组</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImportResult</name>
    <message>
        <source>%1 个密码、%2 个分组、%3 个 TOTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入成功: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>部分导入: 已导入 %1；失败 %2 项（密码 %3、分组 %4、TOTP %5）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入失败: 已导入 %1；失败 %2 项（密码 %3、分组 %4、TOTP %5）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemCommands</name>
    <message>
        <source>备注</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码为空；确需空密码时请加 --allow-empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>标题: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>类型: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网址: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户名: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备注: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分组: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>创建时间: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新时间: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已永久删除: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已移到回收站: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemHistory</name>
    <message>
        <source>密码条目不存在: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有此历史版本: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogExport</name>
    <message>
        <source>没有可用的下载文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法写入 %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MasterPasswordRules</name>
    <message>
        <source>请输入密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入新密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码至少需要 %1 个字符</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请确认密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请确认新密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>两次输入的密码不一致</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OtpMigrationLink</name>
    <message>
        <source>迁移二维码数据已损坏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已导入 %1 个验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>，跳过 %1 个</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordEntryForm</name>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网站</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户名 / 邮箱</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>应用地址（可选）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSID（可选）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WiFi名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WiFi密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>地址（可选）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>卡号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>邮箱地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据库地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据库名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>主机地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSH用户名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSH密钥</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API端点（可选）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API标识</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API密钥</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>颁发者（可选）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>证书名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>证书内容（PEM格式）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入标题</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码库已锁定</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordEntryType</name>
    <message>
        <source>网站</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>应用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WiFi</source>
        <translation>WiFi</translation>
    </message>
    <message>
        <source>银行卡</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>邮箱</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据库</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSH</source>
        <translation>SSH</translation>
    </message>
    <message>
        <source>API</source>
        <translation>API</translation>
    </message>
    <message>
        <source>证书</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>其他</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordGenerator</name>
    <message>
        <source>密码长度必须在 1 到 %1 之间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码长度至少为 %1 才能包含每类字符</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单词数必须在 1 到 %1 之间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单词表不可用</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordHealth</name>
    <message>
        <source>强度约 %1 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>与另外 %1 个项目使用相同的密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 天未更改</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>在泄露数据中出现 %1 次</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordSecrets</name>
    <message>
        <source>密码库已锁定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解密失败: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordSortOrder</name>
    <message>
        <source>创建时间（最新优先）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>创建时间（最早优先）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新时间（最近优先）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新时间（最早优先）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名称（升序）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名称（降序）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordVerification</name>
    <message>
        <source>修改主密码</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordVerificationService</name>
    <message>
        <source>请输入主密码以继续</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请验证以继续操作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>修改主密码</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlainExport</name>
    <message>
        <source>不能导出为 </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlainExportFlow</name>
    <message>
        <source>有 %1 个条目的密码无法用当前主密码解开，未导出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不能导出为 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不能把导出文件写入数据目录: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件已存在，未覆盖: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法写入文件 &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出的文件未加密：任何拿到它的人都能读到全部密码和验证器密钥，导入其他应用后请立即删除</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlainExportHelper</name>
    <message>
        <source>导出到其他应用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON 文件 (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存未加密的导出文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已导出（未加密）: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecycleBin</name>
    <message>
        <source>回收站中没有此条目: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已有同一 ID 的条目，未恢复: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SecretInput</name>
    <message>
        <source>标准输入中的%1不是有效的 UTF-8 文本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>标准输入中缺少</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>命令</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsDialogs</name>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>绿色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>橙色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>粉色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>紫色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>青色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>深橙色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>蓝灰色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 分钟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动锁定时间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码验证超时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查看、复制或编辑密码时需要验证主密码，验证成功后在此时间内无需重复验证</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>无法访问系统凭据存储（密钥环）。请确认系统的密钥环服务正在运行并已解锁。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据目录正被另一个正在运行的 Quillmere 使用。请先关闭另一个窗口再启动。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据目录无法创建或写入。请检查该目录的权限。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开密码库。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StorageRecordCodec</name>
    <message>
        <source>此验证器的密钥无法用当前主密码解密，不能保存</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StorageService</name>
    <message>
        <source>密码库已被另一个程序移动到 %1，此处不再写入；请重新打开程序以使用新位置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>部分数据已损坏：%1 条记录无法读取，原文件已保存到 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>目标目录中已有密码库</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>目标目录中有此密码库的旧副本</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyncCommands</name>
    <message>
        <source>请输入服务器地址 (--url)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求头 %1 的值</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步设置和凭据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不保存设置也可以同步：在 sync test、sync upload 或 sync download 中用 --url 和 --auth 给出服务器，令牌或密码写在主密码之后的一行（--token-stdin、--password-stdin）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步设置已保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未配置同步服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加密密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载失败: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyncConfig</name>
    <message>
        <source>自定义请求头</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>仅手动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>每 5 分钟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>每 15 分钟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>每小时</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyncConfigCheck</name>
    <message>
        <source>警告：凭据将以明文 HTTP 发送</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器地址必须是 http:// 或 https:// 开头的完整地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>认证信息不能包含控制字符（如换行）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求头名称和值不能包含控制字符（如换行），名称不能为空或包含冒号</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyncConflict</name>
    <message>
        <source>上传失败：服务器上的数据已被其他设备更新，请先下载</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyncFlows</name>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未配置同步服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码不能为空</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据上传成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回空数据，可能没有上传过数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载完成，</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接成功！</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyncService</name>
    <message>
        <source>服务器返回数据过大（超过 %1 字节）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器繁忙，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回状态码 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回状态码 %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>：重定向未跟随，请把同步地址改为重定向后的地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回数据格式错误：期望 JSON 对象，实际收到 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回数据格式不完整，缺少必需字段</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回数据类型错误：nonce/version/exportedAt 必须是字符串</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ToolCommands</name>
    <message>
        <source>熵约 %1 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取文件: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>预览（未保存任何内容）：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>；</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>需要注意的项目：%1 / %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已忽略: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已取消忽略: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TotpCommands</name>
    <message>
        <source>密钥</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无效的密钥: the secret must be Base32 (letters A-Z, digits 2-7; spaces and &quot;=&quot; are ignored) and not empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>otpauth 链接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无效的 otpauth 链接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已永久删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已移到回收站</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrashCommands</name>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回收站中没有此条目: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回收站中有多个此 ID 的条目: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已恢复: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回收站已清空</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已永久删除: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有此历史版本: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已恢复历史版本 %1: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UnreadableRecords</name>
    <message>
        <source>无法用当前主密码解密</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码条目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>有 %1 个%2%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>，已在列表中标出</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateScreen</name>
    <message>
        <source>系统未配置在线更新服务

如需使用在线更新功能，请联系管理员配置服务器地址</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateService</name>
    <message>
        <source>检查更新失败: HTTP %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接超时：服务器响应时间过长，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求失败：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新服务不可用 (HTTP 404)：服务器地址可能未配置或不存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器内部错误 (HTTP 500)：更新服务器出现故障</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务暂时不可用 (HTTP %1)：服务器维护中，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器返回错误 (HTTP %1)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求已取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络连接失败：无法连接到更新服务器，请检查网络连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络连接失败：请检查网络连接或服务器地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络错误：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络连接失败：无法访问更新服务器，请检查网络设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTTP错误：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据格式错误：服务器返回的数据格式不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>检查更新时发生错误：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VaultCommands</name>
    <message>
        <source>主密码已存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此目录中已有密码库，它的主密码只记录在系统密钥环中，而系统密钥环无法连接。请在能使用系统密钥环的会话中解锁一次。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此目录中已有密码库，但本机的凭据存储中没有它的主密码。请在新目录中初始化后导入备份。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码库已创建: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认新密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前密码不正确</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码已成功修改</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>部分数据已损坏：%1 条记录无法读取</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VaultDocument</name>
    <message>
        <source>%1 个密码条目和 %2 个验证器无法用当前主密码解密，无法导出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不支持的备份数据版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备份中的 %1 必须是列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码条目缺少 ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分组缺少 ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TOTP 条目缺少 ID</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::AddGroupDialog</name>
    <message>
        <source>新增分组</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分组名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>例如：社交媒体、金融账户等</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::AddTotpDialog</name>
    <message>
        <source>请输入密钥</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密钥长度不足（至少16个字符）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密钥只能包含 A-Z 和 2-7（空格和 = 除外）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>二维码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动输入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>粘贴链接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传图片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>粘贴截图</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在识别二维码…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消识别</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>图片预览</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传二维码图片或粘贴截图</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发行者（可选）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>例如：Google、GitHub</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>账户</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>例如：user@example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密钥（Secret Key）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Base32 编码的密钥</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>otpauth:// 链接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从剪贴板粘贴</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择二维码图片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取图片失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取剪贴板失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>剪贴板中没有图片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未能在图片中识别到二维码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>二维码内容不是有效的验证器链接
识别内容: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法解析此二维码，请检查是否为双重验证二维码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>二维码解析失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入账户</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入 otpauth:// 链接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无效的链接格式，应以 otpauth:// 开头</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法解析此链接，请检查格式</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REST API 文档</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>您的同步服务器需要实现以下 REST API 接口。所有数据均为 AES-256-GCM 加密后的密文。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传加密数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>将本地加密数据上传到服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载加密数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从服务器获取最新的加密数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>认证说明</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>• Bearer Token: 在请求头中添加 Authorization: Bearer &lt;token&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>• Basic Auth: 在请求头中添加 Authorization: Basic &lt;base64(username:password)&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>• 自定义: 使用自定义请求头进行认证</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>• 认证失败时回复 401</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>• device_id: 设备唯一标识符（UUID）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>• timestamp: Unix 时间戳（秒）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>• encrypted_data: 加密备份文档的 JSON 文本（字符串，不是 Base64）；下载时原样返回该文档</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>• version: 数据版本号（当前为 &quot;1.0&quot;）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>• 上传带 If-Match（上次的 ETag）或 If-None-Match: *（首次上传）；不符时回复 412</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 示例</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::AppVersionLabel</name>
    <message>
        <source>版本 </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::AuthScreen</name>
    <message>
        <source>输入主密码解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入主密码以启用指纹解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动解锁失败，请手动输入密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::ChangePasswordDialog</name>
    <message>
        <source>修改主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认新密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>修改</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入当前密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>修改失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码已成功修改</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前密码不正确</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::ClipboardCountdown</name>
    <message>
        <source>剪贴板将在 %1 秒后清除</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::DialogHeader</name>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::EncryptionChoiceDialog</name>
    <message>
        <source>加密方式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请选择加密方式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>使用当前主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>使用您当前登录的主密码加密（推荐）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>使用自定义密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>使用不同的密码加密，可用于多个密码库</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::ExportSuccessDialog</name>
    <message>
        <source>备份导出成功！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>您的加密备份已保存到：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备份文件路径</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>🔒 此备份使用您的主密码加密，请妥善保管备份文件和主密码。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::FingerprintPromptAuthenticator</name>
    <message>
        <source>请验证指纹以解锁 Quillmere</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::FingerprintPromptDialog</name>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未能读取指纹，请重新放置手指</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::ForeignFormatDialog</name>
    <message>
        <source>文件格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>继续</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::ForeignImportPreviewDialog</name>
    <message>
        <source>从其他应用导入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>将要导入的项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法导入的条目（不会导入）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法导入的条目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认后才会保存；导入前会先备份当前数据。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认导入</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::ForeignImportPreviewModel</name>
    <message>
        <source>类型</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分组</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::GroupChipsRow</name>
    <message>
        <source>全部</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除分组</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除分组 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新增分组</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::HealthListModel</name>
    <message>
        <source>；</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::HealthReport</name>
    <message>
        <source>请先解锁 Quillmere</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::HomeScreen</name>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>操作日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>立即锁定 (Ctrl+L)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>立即锁定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>展开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收起</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>锁定</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::ImportConfirmDialog</name>
    <message>
        <source>确认导入备份</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入备份将覆盖现有数据，建议先导出当前数据作为备份。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取备份文件信息</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认导入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加密状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已加密</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未加密</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出时间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未知</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::LabeledField</name>
    <message>
        <source>显示密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>隐藏密码</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::LanguageChoiceDialog</name>
    <message>
        <source>跟随系统</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>语言</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重新启动 Quillmere 后生效</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::LogListModel</name>
    <message>
        <source>调试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>信息</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>警告</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::LogsLayout</name>
    <message>
        <source>敏感操作日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>记录所有敏感操作，包括查看、添加、编辑和删除密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>操作日志列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂无操作日志</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::LogsScreen</name>
    <message>
        <source>导出日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日志总数: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请选择导出格式:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文本格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日志类型</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全部日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>系统日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户操作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>过滤日志级别</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动滚动: 开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清除日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索日志...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清除搜索</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日志列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未找到匹配的日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂无日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %1 条</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>总计 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动滚动: 关</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要清除所有日志吗？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日志已导出: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出失败: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::MasterPasswordDialog</name>
    <message>
        <source>主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注意：如果主密码与当前登录密码不同，将使用输入的密码进行解密。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>两次输入的密码不一致</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码错误，无法解密数据</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::Navigator</name>
    <message>
        <source>返回</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::NoticeOverlay</name>
    <message>
        <source>撤销</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::PasswordCardDelegate</name>
    <message>
        <source>显示密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制密码</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::PasswordCardView</name>
    <message>
        <source>密码列表</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::PasswordForm</name>
    <message>
        <source>分组</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密钥类型</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>标题</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>例如：Google 账号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>生成密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>生成口令</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>口令：%1 个单词，约 %2 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备注（可选）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启用同步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭后此密码仅保存在本地，不会同步到云端</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存修改</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解密失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>例如：https://www.google.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>根据需要填写</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码已更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码已保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::PasswordHealthDialog</name>
    <message>
        <source>泄露密码文件：未选择</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码健康</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择泄露密码文件…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>需要注意的项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>忽略</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不再检查此项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>编辑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在检查…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法检查: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已检查 %1 个项目，没有需要注意的项目</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已检查 %1 个项目，%2 个需要注意</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>泄露密码文件：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法保存忽略标记</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择泄露密码文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开泄露密码文件: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::PasswordHistoryPanel</name>
    <message>
        <source>标题</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>备注</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分组</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>类型</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自定义字段</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>、</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>历史记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>修改了</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂无历史记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>显示密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复此版本</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::PasswordsScreen</name>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索密码...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新增</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新增 (Ctrl+N)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全选</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>健康</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码健康</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码健康 (Ctrl+Shift+H)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回收站</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有匹配的密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>还没有密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>换个关键词试试，按 Esc 清除搜索</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>点击右侧按钮添加第一个密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 个结果</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已选择 %1 项</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>编辑密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>排序：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制用户名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>编辑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已复制密码到剪贴板</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已复制用户名: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>显示密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已复制到剪贴板</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已复制 %1 的密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要删除 &quot;%1&quot; 吗？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已删除: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已恢复此版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已撤销删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要删除选中的 %1 个密码吗？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已删除选中的密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已添加分组：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除分组不会删除该分组下的密码条目，确定要删除吗？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已删除分组</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::RecycleBinModel</name>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>类型</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>账户</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除时间</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::RecycleBinScreen</name>
    <message>
        <source>删除的密码和验证器在回收站保留 30 天，之后永久删除。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复 (Enter)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>永久删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>永久删除 (Delete)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清空回收站</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回收站</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回收站是空的</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加载失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已恢复: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要永久删除 &quot;%1&quot; 吗？此操作无法撤销。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已永久删除: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要永久删除回收站中的 %1 个条目吗？此操作无法撤销。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回收站已清空</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::SettingsScreen</name>
    <message>
        <source>修改主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动锁定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码验证超时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>生物识别解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指纹完全解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>主题颜色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>系统日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据存储目录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已启用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已禁用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>安全设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更改您的访问密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>外观</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自定义应用主题颜色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据存储</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出备份</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载加密备份文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入备份</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从加密备份文件恢复</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>系统</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查看应用是否有新版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查看应用程序运行日志</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 - 不操作时自动锁定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 - 敏感操作需验证</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>每24小时自动检查</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已启用 - 指纹可直接解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已禁用 - 指纹后需输入密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已禁用指纹完全解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此设备无法使用生物识别，不能启用指纹完全解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启用指纹完全解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启用后，您可以使用指纹直接解锁应用，无需输入主密码。

为了安全，需要验证您的主密码。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>继续</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入主密码以继续</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已启用指纹完全解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启用失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>语言</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 - 重新启动后生效</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::SetupPasswordScreen</name>
    <message>
        <source>设置 Quillmere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>创建您的主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此密码将加密您所有数据。请设置一个强密码并牢记 - 它无法被恢复！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>至少 8 个字符</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启用指纹直接解锁</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启用后，可以使用指纹快速解锁，无需输入主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>创建密码库</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>创建密码库失败: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::StartupErrorWindow</name>
    <message>
        <source>Quillmere 无法启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>退出</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::StorageDirectoryDialog</name>
    <message>
        <source>数据存储目录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更改存储目录会将所有现有数据迁移到新位置。请确保选择的目录有足够的磁盘空间。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前目录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新存储目录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入绝对路径，留空则使用默认目录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更改目录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>替换旧副本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>目标目录中有此密码库的旧副本。要用当前数据替换它吗？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>替换</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更改失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>存储目录已更改为默认位置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>存储目录已更改，数据已迁移</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::SyncButtons</name>
    <message>
        <source>上传到服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从服务器下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此密码将用于加密备份数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>输入加密密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传将覆盖服务器上的数据，使用自定义密码加密，是否继续？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传将覆盖服务器上的数据，是否继续？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认上传</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器上的数据已更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>仍然覆盖</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载将覆盖本地数据，建议先上传备份。是否继续？</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::SyncScreen</name>
    <message>
        <source>未配置同步服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步与备份</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步帮助</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>管理数据同步和备份</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步配置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>配置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入导出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出备份</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载加密备份文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入备份</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从备份文件恢复数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从其他应用导入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>浏览器、KeePassXC、Bitwarden、Aegis、2FAS 的导出文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出到其他应用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未加密的 KeePassXC CSV 或 Bitwarden JSON，需验证主密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据存储</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据存储目录</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::SyncSettingsDialog</name>
    <message>
        <source>同步设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API 文档</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>配置您自己的同步服务器。所有数据在上传前都会被加密。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>认证方式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>密码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求头名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求头值</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动同步间隔</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>测试连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入服务器地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步设置已保存</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::ThemeColorDialog</name>
    <message>
        <source>主题颜色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前颜色</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::TotpDetailPanel</name>
    <message>
        <source>发行者</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>账户</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>周期</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>位数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>算法</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证器详情</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>剩余时间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>显示二维码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>二维码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法生成验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>隐藏二维码</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::TotpScreen</name>
    <message>
        <source>双重因子验证</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加验证器 (Ctrl+N)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回收站</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂无验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>点击上方按钮添加双重因子验证</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>验证器列表</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加载失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已复制 %1 的验证码</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要删除 %1 的验证器吗？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除验证器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已删除: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已撤销删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>显示二维码</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::UpdateDownloader</name>
    <message>
        <source>计算中...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 分钟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载失败：更新信息缺少MD5校验值，无法验证安装文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载失败：下载地址不包含有效的文件名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载失败：文件大小不匹配</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载失败：文件不存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载失败：文件校验失败，MD5 与更新信息不一致</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载已取消</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::UpdateNotifier</name>
    <message>
        <source>未配置更新服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>安装失败，请手动安装下载的更新文件</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::UpdateScreen</name>
    <message>
        <source>未知错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络连接失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法连接到更新服务器

请检查网络连接或稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接超时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器响应超时，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新服务不可用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新服务器暂时无法访问

请联系管理员检查配置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新服务器出现故障

请稍后重试或联系技术支持</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>配置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未配置更新服务器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>检查更新失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>当前版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未知版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在检查更新...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已是最新版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>您当前使用的是最新版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在下载更新...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载进度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新已下载，点击安装</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>安装更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在安装更新...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新安装成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请重启应用以完成更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>完成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载已取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>知道了</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qm::VersionInfoCard</name>
    <message>
        <source>检查更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>构建号: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
