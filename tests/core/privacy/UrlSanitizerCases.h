#pragma once

#include <ostream>

namespace tovra::testing {

struct SanitizerCase {
    const char *input;
    const char *expected; // nullptr: invalid address
};

inline void PrintTo(const SanitizerCase &sample, std::ostream *out)
{
    *out << sample.input;
}

// Addresses as pages and users give them, with what the sanitiser keeps.
inline constexpr SanitizerCase sanitizerCases[] = {
    // Kept as they are.
    { "https://example.com/a/b?x=1&y=2", "https://example.com/a/b?x=1&y=2" },
    { "http://example.com", "http://example.com" },
    { "https://example.com:8443/p", "https://example.com:8443/p" },
    { "https://example.com/Case/Path?Q=Keep", "https://example.com/Case/Path?Q=Keep" },
    { "https://example.com/search?q=a%20b&lang=zh", "https://example.com/search?q=a%20b&lang=zh" },
    { "https://[::1]:8080/x", "https://[::1]:8080/x" },
    { "http://[fe80::1%25eth0]/page", "http://[fe80::1%25eth0]/page" },
    // Scheme and host in lower case.
    { "HTTPS://WWW.Example.COM/Path", "https://www.example.com/Path" },
    // User information and fragments go.
    { "https://user:secret@example.com/p", "https://example.com/p" },
    { "https://example.com/p#section-2", "https://example.com/p" },
    { "https://example.com/p?a=1#frag", "https://example.com/p?a=1" },
    // Tracking parameters go; the rest keep their order.
    { "https://example.com/p?utm_source=x&id=5&utm_medium=y&b=2", "https://example.com/p?id=5&b=2" },
    { "https://example.com/p?UTM_Campaign=x&id=5", "https://example.com/p?id=5" },
    { "https://example.com/?fbclid=1&gclid=2&dclid=3&msclkid=4&mc_cid=5&mc_eid=6", "https://example.com/" },
    { "https://example.com/?igshid=1&_ga=2&yclid=3&ref_src=4&z=last", "https://example.com/?z=last" },
    { "https://example.com/p?utm_source=only", "https://example.com/p" },
    { "https://example.com/p?", "https://example.com/p" },
    { "https://example.com/p?a=1&&b=2", "https://example.com/p?a=1&b=2" },
    { "https://example.com/p?flag&utm_term=x", "https://example.com/p?flag" },
    { "https://example.com/p?utm%5Fsource=x&k=v", "https://example.com/p?k=v" },
    // Look-alikes of tracking names stay.
    { "https://example.com/p?ref=home&gclid_note=1&utm=2",
        "https://example.com/p?ref=home&gclid_note=1&utm=2" },
    // Surrounding blanks are not part of the address.
    { "  https://example.com/p\n", "https://example.com/p" },
    // Internationalised hosts in their ASCII form.
    { "https://例子.测试/路径", "https://xn--fsqu00a.xn--0zwm56d/%E8%B7%AF%E5%BE%84" },
    // Not web addresses.
    { "ftp://example.com/file", nullptr }, { "file:///etc/passwd", nullptr },
    { "javascript:alert(1)", nullptr }, { "chrome://settings", nullptr }, { "data:text/html,hi", nullptr },
    { "example.com/page", nullptr }, { "https://", nullptr }, { "https:example.com", nullptr },
    { "https://example.com:99999/", nullptr }, { "", nullptr }, { "   ", nullptr }
};

} // namespace tovra::testing
