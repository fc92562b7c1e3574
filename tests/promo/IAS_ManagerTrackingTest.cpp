// Impressions and clicks against the dev server: one ping per advert id and session, failed pings
// counted per address and sent again by RetryFailedPings.
#include <gtest/gtest.h>

#include "net/DevServerFixture.h"
#include "platform/engine/GameObject.h"
#include "promo/IAS_Manager.h"

namespace {

using devserver::HostRole;
using Kind = devserver::PingLog::Kind;

// Sends impressions and clicks through the manager and compares its own bookkeeping with the pings
// the server logged. Slot 4, set in SetUp, is part of each tracking address and of the log lookup,
// so the two must agree. Settle has to run before results are read, because pings finish only
// while frames are pumped.
class TrackingTest : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        engine::Runtime::AwakeBatch batch;
        manager = engine::GameObject::Create("promotion")->AddComponent<IAS_Manager>();
        manager->storeSupportsIAS = true;
        manager->activeSlotId = 4;
    }
    void Settle() {
        ASSERT_TRUE(PumpUntil([&] { return manager->activePings == 0; }));
    }
    int Pings(Kind kind, int adId) { return server_->pings().CountOf(HostRole::Primary, kind, 4, adId); }
    std::string TrackUrl(int adId) { return Primary("/track/4/" + std::to_string(adId)); }

    IAS_Manager* manager = nullptr;
};

TEST_F(TrackingTest, EachAdvertIsReportedOncePerSessionOnThePrimaryHost) {
    manager->OnImpression(101);
    manager->OnImpression(101);  // the same advert on a second screen
    manager->OnImpression(102);
    manager->OnImpression(-1);
    manager->OnClick(101);
    manager->OnClick(101);
    // Two impressions and one click: repeats and the id -1 start nothing, and a click is not
    // blocked by an impression of the same advert.
    EXPECT_EQ(manager->activePings, 3);
    Settle();
    EXPECT_EQ(Pings(Kind::Impression, 101), 1);
    EXPECT_EQ(Pings(Kind::Impression, 102), 1);
    EXPECT_EQ(Pings(Kind::Click, 101), 1);
    EXPECT_TRUE(manager->failedPingURLs.empty());

    manager->storeSupportsIAS = false;
    manager->OnImpression(103);
    EXPECT_EQ(manager->activePings, 0);
}

TEST_F(TrackingTest, FailedPingsAreCountedAndRetriedAsOftenAsTheyFailed) {
    devserver::Fault fault;
    fault.kind = devserver::FaultKind::Status;
    server_->SetFault("/track/4/7", fault);
    manager->OnImpression(7);
    // Calling PingURL directly bypasses the once-per-session rule, giving the same address a
    // second failure.
    manager->PingURL(TrackUrl(7));
    Settle();
    ASSERT_EQ(manager->failedPingURLs.count(TrackUrl(7)), 1u);
    EXPECT_EQ(manager->failedPingURLs[TrackUrl(7)], 2);

    manager->RetryFailedPings();  // still failing: the count stays
    Settle();
    // Both retries fail again, so the count is 2 and not 4: a retry replaces the old failures.
    EXPECT_EQ(manager->failedPingURLs[TrackUrl(7)], 2);

    server_->ClearFaults();
    // Taken as a baseline, so the check holds whether or not the server logged the failed
    // attempts.
    const int before = Pings(Kind::Impression, 7);
    manager->RetryFailedPings();
    EXPECT_EQ(manager->activePings, 2);
    Settle();
    EXPECT_TRUE(manager->failedPingURLs.empty());
    EXPECT_EQ(Pings(Kind::Impression, 7), before + 2);
}

}  // namespace
