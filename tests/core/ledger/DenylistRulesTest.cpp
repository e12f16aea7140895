#include "core/ledger/DenylistRules.h"
#include "core/ledger/TovraLedgerError.h"
#include "core/privacy/PrivacyGuard.h"
#include "core/privacy/UrlSanitizer.h"

#include <gtest/gtest.h>

using tovra::DenylistKind;
using tovra::DenylistRules;
using tovra::TovraLedgerError;

namespace {

TovraLedgerError::Kind rejectionOf(DenylistKind kind, const QString &value)
{
    try {
        DenylistRules::normalizedValue(kind, value);
    } catch (const TovraLedgerError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "accepted: " << value.toStdString();
    return TovraLedgerError::Kind::fileSystemFailure;
}

} // namespace

TEST(DenylistRulesTest, ValuesAreNormalisedDomainsToTheirLowerCaseHostBundlesTrimmedOnly)
{
    const std::tuple<DenylistKind, const char *, const char *> cases[] = {
        { DenylistKind::domain, "  Example.COM  ", "example.com" },
        { DenylistKind::domain, "https://Example.com/path?q=1#top", "example.com" },
        { DenylistKind::domain, "http://user:secret@mail.example.com:8443/inbox", "mail.example.com" },
        { DenylistKind::domain, "example.com:443", "example.com" },
        { DenylistKind::domain, "*.example.com", "example.com" },
        { DenylistKind::domain, "https://*.Example.com/path", "example.com" },
        { DenylistKind::domain, ".example.com.", "example.com" },
        { DenylistKind::domain, "localhost", "localhost" },
        { DenylistKind::domain, "192.168.1.20", "192.168.1.20" },
        { DenylistKind::domain, "http://0x7f.1:8080/x", "127.0.0.1" },
        { DenylistKind::domain, "443", "0.0.1.187" },
        { DenylistKind::domain, "Bücher.example", "xn--bcher-kva.example" },
        { DenylistKind::domain, "my_host.internal.example", "my_host.internal.example" },
        { DenylistKind::bundleID, "  com.Example.Notes\t", "com.Example.Notes" },
        { DenylistKind::bundleID, "1password", "1password" },
    };
    for (const auto &[kind, input, expected] : cases)
        EXPECT_EQ(DenylistRules::normalizedValue(kind, QString::fromUtf8(input)), QString::fromUtf8(expected))
            << input;
}

TEST(DenylistRulesTest, ADomainIsStoredAsThePagesItNamesSpellTheirHost)
{
    for (const char *written :
        { "127.1", "2130706433", "0x7f.1", "xn--br.le.com", "Bücher.example", "EX%41MPLE.com" }) {
        const QString value = QString::fromUtf8(written);
        const std::optional<QString> pageHost
            = tovra::UrlSanitizer::host(QStringLiteral("https://%1/page").arg(value));
        ASSERT_TRUE(pageHost.has_value()) << written;
        const QString rule = DenylistRules::normalizedValue(DenylistKind::domain, value);
        EXPECT_EQ(rule, *pageHost) << written;
        EXPECT_TRUE(tovra::PrivacyGuard::isDeniedHost(
            *pageHost, DenylistRules::effectiveDenylist({ { DenylistKind::domain, rule, {} } })))
            << written;
    }
}

TEST(DenylistRulesTest, EmptyAndMalformedValuesAreRejected)
{
    std::vector<std::pair<DenylistKind, QString>> invalid;
    for (const char *value :
        { "", "   ", "https://", "*.", ".", "exa mple.com", "-example.com", "example-.com", "a..b",
            "*.*.example.com", "[::1]", "http://[2001:db8::1]/", "ex!ample.com", "example.com:80:80" })
        invalid.emplace_back(DenylistKind::domain, QString::fromUtf8(value));
    invalid.emplace_back(DenylistKind::domain, QString(64, QLatin1Char('a')) + QStringLiteral(".example"));
    invalid.emplace_back(DenylistKind::domain,
        (QString(60, QLatin1Char('a')) + QLatin1Char('.')).repeated(5) + QStringLiteral("com"));
    for (const QString &value :
        { QString(), QStringLiteral("com.example app"), QStringLiteral("/usr/bin/xterm"),
            QStringLiteral("bad\u0001id"), QString(256, QLatin1Char('a')) })
        invalid.emplace_back(DenylistKind::bundleID, value);
    for (const auto &[kind, value] : invalid)
        EXPECT_EQ(rejectionOf(kind, value), TovraLedgerError::Kind::invalidDenylistValue)
            << value.toStdString();

    // The message names the value, cut to a readable length.
    try {
        DenylistRules::normalizedValue(
            DenylistKind::domain, QString(500, QLatin1Char('x')) + QStringLiteral(" y"));
        FAIL() << "accepted";
    } catch (const TovraLedgerError &error) {
        EXPECT_TRUE(error.localizedDescription().contains(QString(64, QLatin1Char('x'))));
        EXPECT_LT(error.localizedDescription().size(), 200);
    }
}

TEST(DenylistRulesTest, DefaultsAreNormalisedDistinctAndMatchedWithoutCase)
{
    for (const char *bundleID : { "org.gnome.Terminal", "org.keepassxc.KeePassXC", "org.remmina.Remmina",
             "com.apple.Terminal", "com.1password.1password" })
        EXPECT_TRUE(DenylistRules::isDefault(DenylistKind::bundleID, QString::fromLatin1(bundleID)))
            << bundleID;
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
