/*
 * Checks which links the game may open and what opening one does. Each opener has its own list of
 * allowed hosts: check() judges a link against it, and openUrl() acts on the verdict, with just a
 * log line unless launching is switched on. Engines have separate openers, and installing one
 * replaces the engine's own together with its host list.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/UrlOpener.h"

namespace ds {
namespace {

TEST(UrlOpenerTest, OnlyPlainHttpsLinksToListedHostsPass) {
    UrlOpener opener;
    opener.setAllowedHosts({"play.example.org"});
    // The host has to match as a whole: a prefix match would let the ".evil.net" row through. The
    // rows with a user name or a port are refused even though the host they name is listed.
    const struct {
        const char* url;
        bool accepted;
    } rows[] = {
        {"https://play.example.org/store/apps/details?id=dunestrike", true},
        {"https://play.example.org", true},
        {"http://play.example.org/", false},                      // not https
        {"https://evil.example.org/", false},                     // not listed
        {"https://play.example.org.evil.net/", false},            // listed host as a prefix only
        {"https://user@play.example.org/", false},                // credentials trick the host
        {"https://play.example.org:8443/", false},                // ports are not ours
        {"https://play.example.org/a b", false},                  // a space
        {"https://play.example.org/\"$(reboot)\"", false},         // quotes
        {"https://play.example.org/x\ny", false},                  // a control character
        {"--help", false},                                        // an option to the opener
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(opener.check(row.url).ok(), row.accepted);
    }
    // Every character here is acceptable and the host is listed, so the length of 3025 characters
    // is the sole ground for refusal.
    EXPECT_FALSE(opener.check("https://play.example.org/" + std::string(3000, 'a')).ok());
}

TEST(UrlOpenerTest, HeadlessOnlyLogsAndRefusalsAreReported) {
    UrlOpener opener;
    opener.setAllowedHosts({"play.example.org"});
    const std::uint64_t mark = Log::mark();
    EXPECT_TRUE(opener.openUrl("https://play.example.org/dunestrike").ok());
    EXPECT_TRUE(Log::containsSince(mark, "open link: https://play.example.org/dunestrike"));
    const Status refused = opener.openUrl("https://elsewhere.example.com/");
    // Stops the test here if the link was accepted, as the next line reads an error that only a
    // refusal carries.
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("not one the game links to"), std::string::npos);
    EXPECT_TRUE(Log::containsSince(mark, "open link refused"));
}

TEST(UrlOpenerTest, EachEngineHasItsOwnHostsAndLaunching) {
    Engine first;
    Engine second;
    urlOpener(first).setAllowedHosts({"play.example.org"});
    EXPECT_TRUE(urlOpener(first).check("https://play.example.org/").ok());
    // No hosts were set on the second engine's opener, and an empty list lets this link through no
    // more than a wrong one would.
    EXPECT_FALSE(urlOpener(second).check("https://play.example.org/").ok());
    // The engine's own opener only logs: a window's launching opener is installed by its runtime.
    UrlOpener launching;
    // This opener is only asked to check a link, never to open one, so the test starts no outside
    // program.
    launching.setLaunching(true);
    installUrlOpener(first, &launching);
    EXPECT_FALSE(urlOpener(first).check("https://play.example.org/").ok()) << "the installed one has its own list";
    const std::uint64_t mark = Log::mark();
    urlOpener(second).setAllowedHosts({"play.example.org"});
    EXPECT_TRUE(urlOpener(second).openUrl("https://play.example.org/x").ok());
    EXPECT_TRUE(Log::containsSince(mark, "open link: https://play.example.org/x"));
    // Taken out before the local opener goes out of scope, while the engine still lives on.
    installUrlOpener(first, nullptr);
}

}  // namespace
}  // namespace ds
