/*
 * Checks the development server by fetching from it over HTTPS with the engine's own client: which
 * host serves which catalogue, what the catalogues hold, how control paths change later answers,
 * and how the time service signs tokens or fails on request. The fixture starts a new server on an
 * empty data folder for each of these tests, so bumps, faults and ping counts do not carry over.
 * The image test at the end needs no server and works on the picture bytes in memory.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

#include "DevServerFixture.h"
#include "PromotionArt.h"
#include "platform/codec/XorText.h"
#include "platform/render/PngCodec.h"

using devserver::HostRole;
using engine::HttpError;
using engine::HttpRequest;
using engine::HttpResponse;

namespace {

class DevServerTest : public DevServerFixture {
protected:
    // A failed fetch is recorded but does not stop the test. The last argument turns parse
    // exceptions off, so text that is not JSON comes back as a discarded value.
    nlohmann::json FetchJson(const std::string& url) {
        const HttpResponse response = Fetch(HttpRequest::GetText(url));
        EXPECT_TRUE(response.succeeded()) << url << ": " << response.errorText;
        return nlohmann::json::parse(response.text(), nullptr, false);
    }
};

}  // namespace

TEST_F(DevServerTest, EachHostServesItsOwnCataloguesWithTheLivePort) {
    struct Case {
        int number;
        bool onPrimary;
    };
    const Case cases[] = {{1, true},  {2, true},  {6, true},  {11, true},
                          {16, true}, {20, true}, {4, false}, {8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string path = "/ad/" + std::to_string(c.number) + ".json";
        const std::string host = server_->host(c.onPrimary ? HostRole::Primary : HostRole::Secondary);
        const nlohmann::json catalogue = FetchJson(Url(host, path));
        ASSERT_TRUE(catalogue.contains("slots"));
        for (const auto& slot : catalogue["slots"]) {
            // The host string includes the live port. The search starts at "://" so that both http
            // and https image addresses match.
            EXPECT_NE(slot["imgurl"].get<std::string>().find("://" + host + "/uploads/adverts/"),
                      std::string::npos);
        }
        // The same path on the other host must give 404, which shows that the two do not share one
        // list of catalogues.
        const HttpResponse elsewhere = Fetch(HttpRequest::GetText(
            Url(server_->host(c.onPrimary ? HostRole::Secondary : HostRole::Primary), path)));
        EXPECT_EQ(elsewhere.responseCode, 404);
    }
    EXPECT_EQ(Fetch(HttpRequest::GetText(Primary("/ad/3.json"))).responseCode, 404);
}

TEST_F(DevServerTest, CataloguesCarryTheCasesAReaderMustHandle) {
    const nlohmann::json catalogue = FetchJson(Primary("/ad/1.json"));
    // A multiset keeps repeated ids, so the duplicate slot can be counted; a set would report it
    // once.
    std::multiset<std::string> ids;
    // The flags are or-ed over the slots, so one slot showing a case is enough.
    bool httpImage = false, inactive = false, animated = false, linkWithoutId = false;
    for (const auto& slot : catalogue["slots"]) {
        ids.insert(slot["slotid"].get<std::string>());
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        httpImage |= slot["imgurl"].get<std::string>().rfind("http://", 0) == 0;
        inactive |= !slot["active"].get<bool>();
        animated |= !slot["animated_imgurl"].get<std::string>().empty();
        linkWithoutId |= slot["adurl"].get<std::string>().find("id=") == std::string::npos;
        // Every image it points at is served.
        const std::string image = slot["imgurl"].get<std::string>();
        // Some image addresses begin with http, which the client refuses to send. Keeping the text
        // from "://" on and putting https before it turns both forms into one that can be fetched.
        const HttpResponse png = Fetch(HttpRequest::GetBinary("https" + image.substr(image.find("://"))));
        EXPECT_TRUE(png.succeeded()) << image;
    }
    EXPECT_TRUE(httpImage && inactive && animated && linkWithoutId);
    EXPECT_EQ(ids.count("1b"), 2u) << "a duplicate slot id";
    EXPECT_EQ(ids.count("2c"), 1u);

    const std::string last12 = FetchJson(Primary("/ad/12.json"))["slots"].back()["slotid"];
    // The last slot id of catalogue 13 does not begin with 13, so a reader cannot work out the
    // catalogue number from a slot id.
    const std::string last13 = FetchJson(Primary("/ad/13.json"))["slots"].back()["slotid"];
    EXPECT_EQ(last12, "12b");
    EXPECT_EQ(last13, "1ab");
}

TEST_F(DevServerTest, ControlsBumpUpdateTimesSetPathFaultsAndCountPings) {
    const int64_t before = FetchJson(Primary("/ad/1.json"))["slots"][0]["updatetime"];
    EXPECT_TRUE(Fetch(HttpRequest::GetText(Primary("/control/bump?by=7"))).succeeded());
    // The bump is added to the update time a catalogue already has, so the expected value is
    // relative to the one read first.
    EXPECT_EQ(FetchJson(Primary("/ad/1.json"))["slots"][0]["updatetime"].get<int64_t>(), before + 7);

    // The fault is set for a path and stays in force: the plain request that follows gets 502
    // without asking for it, until fault=none lifts it.
    EXPECT_TRUE(Fetch(HttpRequest::GetText(Primary("/control/fault?path=/ad/2.json&fault=status&code=502")))
                    .succeeded());
    EXPECT_EQ(Fetch(HttpRequest::GetText(Primary("/ad/2.json"))).responseCode, 502);
    // An unknown fault name is answered with 400.
    EXPECT_EQ(
        Fetch(HttpRequest::GetText(Primary("/control/fault?path=/ad/2.json&fault=sideways"))).responseCode,
        400);
    EXPECT_TRUE(
        Fetch(HttpRequest::GetText(Primary("/control/fault?path=/ad/2.json&fault=none"))).succeeded());
    EXPECT_EQ(Fetch(HttpRequest::GetText(Primary("/ad/2.json"))).responseCode, 200);

    // A catalogue from the secondary host is still tracked on the primary one, the host the game's
    // settings name for pings.
    EXPECT_TRUE(Fetch(HttpRequest::GetText(Secondary("/ad/4.json"))).succeeded());
    const std::string tracking = "https://" + engine::NetworkSettings::PrimaryPromotionHost();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Fetch(HttpRequest::GetText(tracking + "/track/4/101")).succeeded());
    EXPECT_TRUE(Fetch(HttpRequest::GetText(tracking + "/click/4/101")).succeeded());
    auto& pings = server_->pings();
    using Kind = devserver::PingLog::Kind;
    // Pings are counted by host, kind and the two numbers in the path. Two track calls and one
    // click give 2 and 1 on the primary host, while fetching catalogue 4 from the secondary one
    // counts as no ping.
    EXPECT_EQ(pings.CountOf(HostRole::Primary, Kind::Impression, 4, 101), 2);
    EXPECT_EQ(pings.CountOf(HostRole::Primary, Kind::Click, 4, 101), 1);
    EXPECT_EQ(pings.Total(HostRole::Secondary), 0);
    EXPECT_EQ(FetchJson(Primary("/control/pings"))["primary"]["track"]["4/101"], 2);

    EXPECT_TRUE(Fetch(HttpRequest::GetText(Primary("/control/clear"))).succeeded());
    // One clear undoes two things: the ping counts go back to zero and the bumped update time
    // returns to its first value.
    EXPECT_EQ(pings.Total(HostRole::Primary), 0);
    EXPECT_EQ(FetchJson(Primary("/ad/1.json"))["slots"][0]["updatetime"].get<int64_t>(), before);
}

TEST_F(DevServerTest, TheTimeServiceSignsTheTokenWithTheSharedKeyAndPlaysItsFailures) {
    const std::string key = engine::NetworkSettings::TimeServiceKey();
    ASSERT_EQ(key.size(), 10u);
    const std::string token = "abcdefgh12345678";
    const std::string ask = "/gettime.php?token=" + token + "&key=1";

    const nlohmann::json answer = FetchJson(Time(ask));
    // The expected token is masked here with the key from the engine's settings, so a match shows
    // that server and game use the same key.
    EXPECT_EQ(answer["ValidationToken"], engine::XorText::Mask(token, key));
    const int64_t now = std::time(nullptr);
    // Allows for the seconds that may pass between the server's clock reading and this one.
    EXPECT_NEAR(answer["Timestamp"].get<int64_t>(), now, 5);
    EXPECT_EQ(Fetch(HttpRequest::GetText(Time("/gettime.php?token=" + token + "&key=2"))).responseCode, 400);

    const HttpResponse badJson = Fetch(HttpRequest::GetText(Time(ask + "&fault=bad-json")));
    // The broken answer still contains the word Timestamp, so a plain text search would take it
    // for a good one; only parsing shows the damage.
    EXPECT_NE(badJson.body.find("Timestamp"), std::string::npos);
    EXPECT_TRUE(nlohmann::json::parse(badJson.body, nullptr, false).is_discarded());
    EXPECT_NE(FetchJson(Time(ask + "&fault=bad-token"))["ValidationToken"],
              engine::XorText::Mask(token, key));
    // The two faulty times lie on either side of a plausible range, so a reader can reject them by
    // their value alone.
    EXPECT_LT(FetchJson(Time(ask + "&fault=early-time"))["Timestamp"].get<int64_t>(), 1577836800);  // 2020
    EXPECT_GT(FetchJson(Time(ask + "&fault=late-time"))["Timestamp"].get<int64_t>(), 4102444800);   // 2100
    EXPECT_EQ(Fetch(HttpRequest::GetText(Time(ask + "&fault=garbage"))).body.find("Timestamp"),
              std::string::npos);
}

TEST(PromotionImages, StillsDecodeAndAnimationsCarryTheirFrames) {
    bool powerOfTwo = false, otherSides = false, animated = false;
    for (const auto& image : promoimages::PromotionArt::Set()) {
        SCOPED_TRACE(image.fileName);
        engine::PngCodec::Image decoded;
        std::string error;
        // An animated file's default image is its first frame, so every file decodes as a still.
        ASSERT_TRUE(engine::PngCodec::Decode(image.png, decoded, &error)) << error;
        EXPECT_EQ(decoded.width, image.width);
        EXPECT_EQ(decoded.height, image.height);
        // A power of two has a single bit set, so n & (n - 1) is 0: 256 & 255 = 0, but 300 & 299 =
        // 296.
        const bool pot = (image.width & (image.width - 1)) == 0 && (image.height & (image.height - 1)) == 0;
        (pot ? powerOfTwo : otherSides) = true;
        const std::string bytes(image.png.begin(), image.png.end());
        if (image.frames > 1) {
            animated = true;
            const size_t actl = bytes.find("acTL");
            ASSERT_NE(actl, std::string::npos);
            // In an animated PNG the four letters acTL are followed by the frame count as a
            // four-byte big-endian number. Offset 7 is its lowest byte, which is enough for up to
            // 255 frames.
            EXPECT_EQ(static_cast<uint8_t>(bytes[actl + 7]), image.frames);
            // Each frame has one fcTL chunk, the first frame included. Moving one byte past each
            // find keeps the search from meeting the same chunk again.
            size_t fctl = 0, at = 0;
            while ((at = bytes.find("fcTL", at)) != std::string::npos) ++fctl, ++at;
            EXPECT_EQ(fctl, static_cast<size_t>(image.frames));
        } else {
            EXPECT_EQ(bytes.find("acTL"), std::string::npos);
        }
    }
    EXPECT_TRUE(powerOfTwo && otherSides && animated);
}
