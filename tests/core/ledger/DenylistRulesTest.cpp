#include "core/ledger/DenylistRules.h"
#include "core/ledger/TovraLedgerError.h"
#include "core/privacy/PrivacyGuard.h"

#include <gtest/gtest.h>

using tovra::DenylistKind;
using tovra::DenylistRules;
using tovra::TovraLedgerError;

namespace {

QString normalizedDomain(const char *value)
{
    return DenylistRules::normalizedValue(DenylistKind::domain, QString::fromUtf8(value));
}

TovraLedgerError::Kind rejectionOf(DenylistKind kind, const QString &value)
{
    try {
        DenylistRules::normalizedValue(kind, value);
    } catch (const TovraLedgerError &error) {
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        return error.kind();
    }
    ADD_FAILURE() << "accepted: " << value.toStdString();
    return TovraLedgerError::Kind::fileSystemFailure;
}

} // namespace

TEST(DenylistRulesTest, DomainsAreReducedToTheirLowerCaseHost)
{
    const std::pair<const char *, const char *> cases[] = {
        { "Example.COM", "example.com" },
        { "  example.com  ", "example.com" },
        { "https://Example.com/path?q=1#top", "example.com" },
        { "http://user:secret@mail.example.com:8443/inbox", "mail.example.com" },
        { "example.com:443", "example.com" },
        { "*.example.com", "example.com" },
        { ".example.com", "example.com" },
        { "example.com.", "example.com" },
        { "localhost", "localhost" },
        { "192.168.1.20", "192.168.1.20" },
        { "xn--bcher-kva.example", "xn--bcher-kva.example" },
        { "Bücher.example", "xn--bcher-kva.example" },
        { "my_host.internal.example", "my_host.internal.example" },
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(normalizedDomain(input), QString::fromUtf8(expected)) << input;
}

TEST(DenylistRulesTest, EmptyAndMalformedDomainsAreRejected)
{
    const char *const invalid[]
        = { "", "   ", "https://", "*.", ".", "exa mple.com", "-example.com", "example-.com", "a..b",
              "*.*.example.com", "[::1]", "http://[2001:db8::1]/", "ex!ample.com", "example.com:80:80" };
    for (const char *value : invalid) {
        EXPECT_EQ(rejectionOf(DenylistKind::domain, QString::fromUtf8(value)),
            TovraLedgerError::Kind::invalidDenylistValue)
            << value;
    }
    EXPECT_EQ(rejectionOf(DenylistKind::domain, QString(64, QLatin1Char('a')) + QStringLiteral(".example")),
        TovraLedgerError::Kind::invalidDenylistValue);
    EXPECT_EQ(rejectionOf(DenylistKind::domain,
                  (QString(60, QLatin1Char('a')) + QLatin1Char('.')).repeated(5) + QStringLiteral("com")),
        TovraLedgerError::Kind::invalidDenylistValue);
}

TEST(DenylistRulesTest, BundleIdentifiersAreTrimmedAndKeepTheirCase)
{
    EXPECT_EQ(DenylistRules::normalizedValue(DenylistKind::bundleID, QStringLiteral("  com.Example.Notes\t")),
        QStringLiteral("com.Example.Notes"));
    EXPECT_EQ(DenylistRules::normalizedValue(DenylistKind::bundleID, QStringLiteral("1password")),
        QStringLiteral("1password"));
    for (const QString &value : { QString(), QStringLiteral("   "), QStringLiteral("com.example app"),
             QStringLiteral("/usr/bin/xterm"), QStringLiteral("bad\u0001id"),
             QString(256, QLatin1Char('a')) }) {
        EXPECT_EQ(rejectionOf(DenylistKind::bundleID, value), TovraLedgerError::Kind::invalidDenylistValue)
            << value.toStdString();
    }
}

TEST(DenylistRulesTest, RejectionMessageNamesTheValueWithinBounds)
{
    try {
        DenylistRules::normalizedValue(
            DenylistKind::domain, QString(500, QLatin1Char('x')) + QStringLiteral(" y"));
        FAIL() << "accepted";
    } catch (const TovraLedgerError &error) {
        EXPECT_TRUE(error.localizedDescription().contains(QString(64, QLatin1Char('x'))));
        EXPECT_LT(error.localizedDescription().size(), 200);
    }
}

TEST(DenylistRulesTest, DefaultsCoverTerminalsPasswordManagersAndRemoteDesktopsOnBothPlatforms)
{
    for (const char *bundleID : { "org.gnome.Terminal", "org.gnome.Console", "konsole", "org.kde.konsole",
             "xterm", "com.gexperts.Tilix", "kitty", "Alacritty", "org.keepassxc.KeePassXC", "1password",
             "bitwarden", "org.remmina.Remmina", "com.apple.Terminal", "com.googlecode.iterm2",
             "com.1password.1password", "com.bitwarden.desktop", "com.microsoft.rdc.macos" }) {
        EXPECT_TRUE(DenylistRules::isDefault(DenylistKind::bundleID, QString::fromLatin1(bundleID)))
            << bundleID;
    }
    EXPECT_TRUE(DenylistRules::isDefault(DenylistKind::bundleID, QStringLiteral("ORG.GNOME.TERMINAL")));
    EXPECT_FALSE(DenylistRules::isDefault(DenylistKind::bundleID, QStringLiteral("org.gnome.TextEditor")));
    EXPECT_FALSE(DenylistRules::isDefault(DenylistKind::domain, QStringLiteral("xterm")));

    QSet<QString> seen;
    for (const tovra::DenylistEntry &entry : DenylistRules::defaults()) {
        EXPECT_EQ(DenylistRules::normalizedValue(entry.kind, entry.value), entry.value);
        EXPECT_FALSE(seen.contains(entry.value.toLower())) << "listed twice: " << entry.value.toStdString();
        seen.insert(entry.value.toLower());
    }
}

TEST(DenylistRulesTest, EffectiveDenylistJoinsDefaultsAndCustomRulesForTheGuard)
{
    const QList<tovra::DenylistEntry> custom {
        { DenylistKind::domain, QStringLiteral("example.com"), {} },
        { DenylistKind::bundleID, QStringLiteral("com.example.Notes"), {} },
    };
    const tovra::CustomDenylist denylist = DenylistRules::effectiveDenylist(custom);
    EXPECT_TRUE(tovra::PrivacyGuard::isDeniedBundleID(QStringLiteral("org.keepassxc.keepassxc"), denylist));
    EXPECT_TRUE(tovra::PrivacyGuard::isDeniedBundleID(QStringLiteral("com.example.notes"), denylist));
    EXPECT_TRUE(tovra::PrivacyGuard::isDeniedHost(QStringLiteral("news.example.com"), denylist));
    EXPECT_FALSE(tovra::PrivacyGuard::isDeniedHost(QStringLiteral("badexample.com"), denylist));
    EXPECT_EQ(denylist.bundleIDs.size(), DenylistRules::defaults().size() + 1);
}
