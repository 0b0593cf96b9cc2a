#include "common/ResolvedPath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qm {
namespace {

// A vault folder and, beside it, an outside folder with links into the vault.
struct Layout {
    QTemporaryDir root;
    QString vault;
    QString outside;

    Layout() {
        // The temporary folder itself may sit behind a link (/tmp on some systems).
        const QString real = QDir(root.path()).canonicalPath();
        vault = real + QStringLiteral("/vault");
        outside = real + QStringLiteral("/outside");
        QDir().mkpath(vault + QStringLiteral("/sub"));
        QDir().mkpath(outside);
        QFile box(vault + QStringLiteral("/passwords.qmbox"));
        EXPECT_TRUE(box.open(QIODevice::WriteOnly));
        link(vault, QStringLiteral("to-vault"));
        link(vault + QStringLiteral("/passwords.qmbox"), QStringLiteral("to-box"));
        link(vault + QStringLiteral("/fresh.json"), QStringLiteral("dangling"));
        link(QStringLiteral("to-box"), QStringLiteral("to-link"));  // relative, through another link
        link(vault + QStringLiteral("/sub"), QStringLiteral("to-sub"));
    }

    void link(const QString& target, const QString& name) const {
        EXPECT_TRUE(QFile::link(target, outside + QLatin1Char('/') + name)) << name.toStdString();
    }
};

TEST(ResolvedPath, LinksAndDotDotLeadWhereTheSystemWouldWrite) {
    const Layout at;
    struct Case {
        QString path;
        QString resolved;
        bool inside;
    };
    const QList<Case> cases = {
        {at.vault, at.vault, true},
        {at.vault + QStringLiteral("/"), at.vault, true},
        {at.vault + QStringLiteral("/new.json"), at.vault + QStringLiteral("/new.json"), true},
        {at.outside + QStringLiteral("/../vault/passwords.qmbox"),
         at.vault + QStringLiteral("/passwords.qmbox"), true},
        {at.outside + QStringLiteral("/to-vault/new.json"), at.vault + QStringLiteral("/new.json"), true},
        {at.outside + QStringLiteral("/to-box"), at.vault + QStringLiteral("/passwords.qmbox"), true},
        {at.outside + QStringLiteral("/to-link"), at.vault + QStringLiteral("/passwords.qmbox"), true},
        {at.outside + QStringLiteral("/dangling"), at.vault + QStringLiteral("/fresh.json"), true},
        // ".." after a link goes up from where the link leads, not from the link.
        {at.outside + QStringLiteral("/to-sub/../passwords.qmbox"),
         at.vault + QStringLiteral("/passwords.qmbox"), true},
        {at.outside + QStringLiteral("/new.json"), at.outside + QStringLiteral("/new.json"), false},
        {at.outside + QStringLiteral("/missing/deeper/x.json"),
         at.outside + QStringLiteral("/missing/deeper/x.json"), false},
        // A name that merely starts like the vault folder is beside it.
        {at.vault + QStringLiteral("-old/x.json"), at.vault + QStringLiteral("-old/x.json"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolvedpath::resolve(c.path), c.resolved) << c.path.toStdString();
        EXPECT_EQ(resolvedpath::isInside(c.path, at.vault), c.inside) << c.path.toStdString();
        // The vault named through a link is the same folder.
        EXPECT_EQ(resolvedpath::isInside(c.path, at.outside + QStringLiteral("/to-vault")), c.inside)
            << c.path.toStdString();
    }
}

TEST(ResolvedPath, RelativePathsStartAtTheCurrentFolder) {
    const Layout at;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(at.outside));
    EXPECT_EQ(resolvedpath::resolve(QStringLiteral("to-box")), at.vault + QStringLiteral("/passwords.qmbox"));
    EXPECT_EQ(resolvedpath::resolve(QStringLiteral("x.json")), at.outside + QStringLiteral("/x.json"));
    EXPECT_TRUE(resolvedpath::isInside(QStringLiteral("../vault"), at.vault));
    QDir::setCurrent(before);
}

}  // namespace
}  // namespace qm
