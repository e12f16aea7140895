#include "core/privacy/UrlSanitizer.h"

#include <gtest/gtest.h>

using tovra::UrlSanitizer;

namespace {

struct SanitizerCase {
    const char *input;
    const char *expected; // nullptr: invalid address
};

void PrintTo(const SanitizerCase &sample, std::ostream *out)
{
    *out << sample.input;
}

class UrlSanitizerTable : public ::testing::TestWithParam<SanitizerCase> { };

} // namespace

TEST_P(UrlSanitizerTable, SanitisesAndStaysStable)
{
    const SanitizerCase &sample = GetParam();
    const std::optional<QString> result = UrlSanitizer::sanitize(QString::fromUtf8(sample.input));
    if (sample.expected == nullptr) {
        EXPECT_EQ(result, std::nullopt);
        return;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QString::fromUtf8(sample.expected));
    EXPECT_EQ(UrlSanitizer::sanitize(*result), result) << "sanitising twice must change nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlSanitizerTable,
    ::testing::Values(
        // Kept as they are.
        SanitizerCase { "https://example.com/a/b?x=1&y=2", "https://example.com/a/b?x=1&y=2" },
        SanitizerCase { "http://example.com", "http://example.com" },
        SanitizerCase { "https://example.com:8443/p", "https://example.com:8443/p" },
        SanitizerCase { "https://example.com/Case/Path?Q=Keep", "https://example.com/Case/Path?Q=Keep" },
        SanitizerCase {
            "https://example.com/search?q=a%20b&lang=zh", "https://example.com/search?q=a%20b&lang=zh" },
        SanitizerCase { "https://[::1]:8080/x", "https://[::1]:8080/x" },
        SanitizerCase { "http://[fe80::1%25eth0]/page", "http://[fe80::1%25eth0]/page" },
        // Scheme and host in lower case.
        SanitizerCase { "HTTPS://WWW.Example.COM/Path", "https://www.example.com/Path" },
        // User information and fragments go.
        SanitizerCase { "https://user:secret@example.com/p", "https://example.com/p" },
        SanitizerCase { "https://example.com/p#section-2", "https://example.com/p" },
        SanitizerCase { "https://example.com/p?a=1#frag", "https://example.com/p?a=1" },
        // Tracking parameters go; the rest keep their order.
        SanitizerCase {
            "https://example.com/p?utm_source=x&id=5&utm_medium=y&b=2", "https://example.com/p?id=5&b=2" },
        SanitizerCase { "https://example.com/p?UTM_Campaign=x&id=5", "https://example.com/p?id=5" },
        SanitizerCase { "https://example.com/?fbclid=1&gclid=2&dclid=3&msclkid=4&mc_cid=5&mc_eid=6",
            "https://example.com/" },
        SanitizerCase {
            "https://example.com/?igshid=1&_ga=2&yclid=3&ref_src=4&z=last", "https://example.com/?z=last" },
        SanitizerCase { "https://example.com/p?utm_source=only", "https://example.com/p" },
        SanitizerCase { "https://example.com/p?", "https://example.com/p" },
        SanitizerCase { "https://example.com/p?a=1&&b=2", "https://example.com/p?a=1&b=2" },
        SanitizerCase { "https://example.com/p?flag&utm_term=x", "https://example.com/p?flag" },
        SanitizerCase { "https://example.com/p?utm%5Fsource=x&k=v", "https://example.com/p?k=v" },
        // Look-alikes of tracking names stay.
        SanitizerCase { "https://example.com/p?ref=home&gclid_note=1&utm=2",
            "https://example.com/p?ref=home&gclid_note=1&utm=2" },
        // Surrounding blanks are not part of the address.
        SanitizerCase { "  https://example.com/p\n", "https://example.com/p" },
        // Internationalised hosts in their ASCII form.
        SanitizerCase { "https://例子.测试/路径", "https://xn--fsqu00a.xn--0zwm56d/%E8%B7%AF%E5%BE%84" },
        // Not web addresses.
        SanitizerCase { "ftp://example.com/file", nullptr }, SanitizerCase { "file:///etc/passwd", nullptr },
        SanitizerCase { "javascript:alert(1)", nullptr }, SanitizerCase { "chrome://settings", nullptr },
        SanitizerCase { "data:text/html,hi", nullptr }, SanitizerCase { "example.com/page", nullptr },
        SanitizerCase { "https://", nullptr }, SanitizerCase { "https:example.com", nullptr },
        SanitizerCase { "https://example.com:99999/", nullptr }, SanitizerCase { "", nullptr },
        SanitizerCase { "   ", nullptr }));

TEST(UrlSanitizer, HostIsLowerCaseAndOnlyForWebAddresses)
{
    EXPECT_EQ(
        UrlSanitizer::host(QStringLiteral("https://Docs.Example.com/x")), QStringLiteral("docs.example.com"));
    EXPECT_EQ(
        UrlSanitizer::host(QStringLiteral("https://user@example.com:81/")), QStringLiteral("example.com"));
    EXPECT_EQ(UrlSanitizer::host(QStringLiteral("mailto:someone@example.com")), std::nullopt);
    EXPECT_EQ(UrlSanitizer::host(QStringLiteral("not a url")), std::nullopt);
}

TEST(UrlSanitizer, NormalizedHostGivesAHostAndThePagesThereOneSpelling)
{
    const std::pair<const char *, const char *> cases[] = {
        { " Example.COM ", "example.com" },
        { "127.1", "127.0.0.1" },
        { "2130706433", "127.0.0.1" },
        { "0x7f.1", "127.0.0.1" },
        { "443", "0.0.1.187" },
        { "xn--br.le.com", "xn--bra.le.com" },
        { "xn--br.le", "xn--bra.le" },
        { "Bücher.example", "xn--bcher-kva.example" },
        { "fe80::1%25eth0", "fe80::1%25eth0" },
    };
    for (const auto &[name, expected] : cases) {
        const QString host = QString::fromUtf8(name).trimmed();
        const QString page = host.contains(QLatin1Char(':')) ? QStringLiteral("http://[%1]/").arg(host)
                                                             : QStringLiteral("http://%1/").arg(host);
        EXPECT_EQ(UrlSanitizer::normalizedHost(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
        const std::optional<QString> pageHost = UrlSanitizer::host(page);
        ASSERT_TRUE(pageHost.has_value()) << name;
        EXPECT_EQ(UrlSanitizer::normalizedHost(*pageHost), QString::fromUtf8(expected)) << name;
    }
    for (const char *name : { "", "a b", "a/b", "user@example.com", "*.example.com", "example.com:80" })
        EXPECT_EQ(UrlSanitizer::normalizedHost(QString::fromUtf8(name)), std::nullopt) << name;
}

TEST(UrlSanitizer, TrackingParameterNames)
{
    for (const char *name : { "utm_source", "utm_", "UTM_MEDIUM", "fbclid", "gclid", "dclid", "msclkid",
             "mc_cid", "mc_eid", "igshid", "_ga", "yclid", "ref_src" }) {
        EXPECT_TRUE(UrlSanitizer::isTrackingParameter(QString::fromLatin1(name))) << name;
    }
    for (const char *name : { "id", "q", "ref", "utm", "source", "gclid2", "page", "" }) {
        EXPECT_FALSE(UrlSanitizer::isTrackingParameter(QString::fromLatin1(name))) << name;
    }
}
