/*
 * Runs the HTTP client against a live server on the loopback interface and checks bodies, faults,
 * time limits, cancelling, certificates and shutdown. A static HttpRequest call starts a request,
 * the client's worker carries it out, and the answer is handed over during a frame, so tests pump
 * frames until isDone before reading the response. Cancelled requests and those that cannot be
 * sent are done without a frame. Some tests replace the fixture's client, because certain settings
 * are read only when a client starts.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "DevServerFixture.h"
#include "platform/codec/XorText.h"
#include "platform/net/HttpResponse.h"

using engine::HttpError;
using engine::HttpRequest;
using engine::HttpRequestOptions;
using engine::HttpResponse;

namespace {

class HttpClientTest : public DevServerFixture {};

// Puts error name, status code and error text in one line, so a failed check shows what really
// came back.
std::string Describe(const HttpResponse& response) {
    return std::string(engine::HttpErrorName(response.error)) + " " + std::to_string(response.responseCode) +
           " '" + response.errorText + "'";
}

}  // namespace

TEST_F(HttpClientTest, TextAndBinaryBodiesArriveWhole) {
    const HttpResponse catalogue = Fetch(HttpRequest::GetText(Primary("/ad/1.json")));
    ASSERT_TRUE(catalogue.succeeded()) << Describe(catalogue);
    EXPECT_EQ(catalogue.responseCode, 200);
    const auto document = nlohmann::json::parse(catalogue.text());
    EXPECT_GE(document["slots"].size(), 9u);

    const HttpResponse image = Fetch(HttpRequest::GetBinary(Primary("/uploads/adverts/square-1.png")));
    ASSERT_TRUE(image.succeeded()) << Describe(image);
    ASSERT_GT(image.bytes().size(), 8u);
    // The first byte of the PNG signature is above 127, so a body treated as plain text on the way
    // would be likely to spoil it.
    EXPECT_EQ(image.bytes()[0], 0x89);
    EXPECT_EQ(image.text().substr(1, 3), "PNG");
}

// Every way the server can misbehave, all in flight at once.
TEST_F(HttpClientTest, EveryServerFaultEndsAsItShould) {
    struct Case {
        const char* query;
        HttpError error;
        long code;  // -1: any
        const char* bodyHas = nullptr;
        // Passed on as maxBodyBytes. Rows that leave it at 0 still receive their bodies in full,
        // so 0 does not mean that nothing may arrive.
        size_t cap = 0;
    };
    // Rows 0 and 8 are looked up by index at the end of the test, so a row put in before them
    // would shift those checks. The oversized rows send 300000 bytes against a cap of 65536, once
    // plainly and once chunked, where no total length is announced and the client has to count as
    // it reads.
    const Case cases[] = {
        {"fault=status", HttpError::HttpStatus, 500},
        {"fault=status&code=404", HttpError::HttpStatus, 404},
        {"fault=status&code=503", HttpError::HttpStatus, 503},
        {"fault=status&code=202", HttpError::None, 202},
        {"fault=error-text", HttpError::None, 200, "There was an error"},
        {"fault=empty", HttpError::None, 200},
        {"fault=no-slots", HttpError::None, 200, "\"slots\": []"},
        {"fault=garbage", HttpError::None, 200, "garbage"},
        {"fault=reset", HttpError::Connection, -1},
        {"fault=truncated", HttpError::Connection, -1},
        {"fault=oversized&bytes=300000", HttpError::TooLarge, -1, nullptr, 64 * 1024},
        {"fault=oversized&bytes=300000&chunked=1", HttpError::TooLarge, -1, nullptr, 64 * 1024},
        {"fault=redirect", HttpError::None, 200, "\"slotid\""},
        {"fault=redirect-loop", HttpError::Redirect, -1},
        {"fault=redirect-http", HttpError::Redirect, -1},
        {"fault=delay&ms=150", HttpError::None, 200, "\"slotid\""},
        {"fault=drip&ms=1&bytes=0", HttpError::None, 200, "\"slotid\""},
    };
    std::vector<HttpRequest> requests;
    for (const Case& c : cases) {
        HttpRequestOptions options;
        options.maxBodyBytes = c.cap;
        requests.push_back(HttpRequest::GetText(Primary(std::string("/ad/1.json?") + c.query), options));
    }
    // The result is kept instead of asserted at once, so that the loop below can first name each
    // query that is still open.
    const bool allDone = PumpUntil([&] {
        for (const auto& request : requests) {
            if (!request.isDone()) return false;
        }
        return true;
    });
    for (size_t i = 0; i < requests.size(); ++i) EXPECT_TRUE(requests[i].isDone()) << cases[i].query;
    ASSERT_TRUE(allDone);
    for (size_t i = 0; i < requests.size(); ++i) {
        const Case& c = cases[i];
        const HttpResponse& response = requests[i].response();
        SCOPED_TRACE(c.query);
        EXPECT_EQ(response.error, c.error) << Describe(response);
        // In the rows marked -1 the transfer may break before or after the status line arrives, so
        // the code is left unchecked.
        if (c.code >= 0) {
            EXPECT_EQ(response.responseCode, c.code);
        }
        if (c.bodyHas) {
            EXPECT_NE(response.body.find(c.bodyHas), std::string::npos) << response.body.substr(0, 80);
        }
        if (c.error != HttpError::None) {
            EXPECT_FALSE(response.errorText.empty());
        }
        // An error status keeps the server's explanation; a broken transfer keeps no partial body.
        if (c.error != HttpError::None && c.error != HttpError::HttpStatus) {
            EXPECT_TRUE(response.body.empty());
        }
    }
    // For an error status the text is the server's status line, word for word.
    EXPECT_EQ(requests[0].response().errorText, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(requests[8].response().responseCode, 200) << "the reset came after the headers";
}

TEST_F(HttpClientTest, TimeOutsEndOnTimeWhateverTheServerDoes) {
    struct Case {
        const char* query;
        double timeout;
    };
    // The dripping server sends something every 100 ms, so no single pause comes near 0.6 s. It
    // ends in a timeout only because the limit covers the whole request and not the silence
    // between bytes.
    const Case cases[] = {{"fault=hang", 0.4}, {"fault=delay&ms=5000", 0.4}, {"fault=drip&ms=100", 0.6}};
    std::vector<HttpRequest> requests;
    // -1 marks a request that has not ended. The first pass that finds it done stores the time,
    // and later passes leave that value alone.
    std::vector<double> endedAfter(std::size(cases), -1);
    const auto start = Clock::now();
    for (const Case& c : cases) {
        HttpRequestOptions options;
        options.timeoutSeconds = c.timeout;
        requests.push_back(HttpRequest::GetText(Primary(std::string("/ad/1.json?") + c.query), options));
    }
    ASSERT_TRUE(PumpUntil([&] {
        // The loop does not stop at the first open request, because the end of each one has to be
        // noted in the pass where it is first seen.
        bool all = true;
        for (size_t i = 0; i < requests.size(); ++i) {
            if (requests[i].isDone() && endedAfter[i] < 0) {
                endedAfter[i] = std::chrono::duration<double>(Clock::now() - start).count();
            }
            all = all && requests[i].isDone();
        }
        return all;
    }));
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].query);
        EXPECT_EQ(requests[i].response().error, HttpError::Timeout) << Describe(requests[i].response());
        // A tenth is allowed for ending early and 2 s for a slow machine: a limit of 0.4 s must
        // end between 0.36 s and 2.4 s.
        EXPECT_GE(endedAfter[i], cases[i].timeout * 0.9);
        EXPECT_LT(endedAfter[i], cases[i].timeout + 2.0);
    }
}

TEST_F(HttpClientTest, CancelledRequestsEndAtOnceAndNeverCallBack) {
    // Declared before the handles, so it outlives the callbacks that refer to it.
    bool calledBack = false;
    HttpRequest hanging = HttpRequest::GetText(Primary("/ad/1.json?fault=hang"));
    hanging.OnComplete([&](const HttpResponse&) { calledBack = true; });
    {
        HttpRequest dropped = HttpRequest::GetText(Primary("/ad/2.json?fault=hang"));
        dropped.OnComplete([&](const HttpResponse&) { calledBack = true; });
    }  // destroying a handle cancels its request
    // Two requests were started and the inner one ended with its handle, so one is left.
    EXPECT_EQ(client_->openRequestCount(), 1u);
    hanging.Cancel();
    // No frame runs between Cancel and this check, so cancelling must finish the request within
    // the call itself.
    EXPECT_TRUE(hanging.isDone());
    EXPECT_EQ(hanging.response().error, HttpError::Cancelled);
    EXPECT_EQ(client_->openRequestCount(), 0u);

    // The worker goes on serving: a later request is answered while the cancelled ones never are.
    const HttpResponse later = Fetch(HttpRequest::GetText(Primary("/ad/1.json")));
    EXPECT_TRUE(later.succeeded()) << Describe(later);
    EXPECT_FALSE(calledBack);
}

TEST_F(HttpClientTest, CallbacksRunOnTheMainThreadDuringAFrame) {
    const auto mainThread = std::this_thread::get_id();
    // The callback writes these locals without a lock, which is sound only because it runs on this
    // same thread.
    std::thread::id calledOn;
    long code = 0;
    HttpRequest request = HttpRequest::GetText(Primary("/ad/1.json"));
    request.OnComplete([&](const HttpResponse& response) {
        calledOn = std::this_thread::get_id();
        code = response.responseCode;
    });
    // However long the worker takes, nothing arrives outside a frame.
    ASSERT_TRUE(PumpUntil([&] { return request.isDone(); }));
    EXPECT_EQ(calledOn, mainThread);
    EXPECT_EQ(code, 200);

    bool lateCallback = false;
    request.OnComplete([&](const HttpResponse&) { lateCallback = true; });
    EXPECT_TRUE(lateCallback) << "a callback added after the answer runs at once";
}

TEST_F(HttpClientTest, CertificatesAndHostNamesAreChecked) {
    // An address by number is not among the certificate's names.
    const std::string byNumber =
        "https://127.0.0.1:" + std::to_string(server_->port(devserver::HostRole::Primary)) + "/ad/1.json";
    EXPECT_EQ(Fetch(HttpRequest::GetText(byNumber)).error, HttpError::Certificate);

    // Without the extra authority the server's certificate is not trusted.
    engine::Settings::Override(engine::NetworkSettings::ExtraCaFileName, "");
    // The authorities are read when a client starts, so the override has no effect until a new one
    // is made.
    RestartClient();
    EXPECT_EQ(Fetch(HttpRequest::GetText(Primary("/ad/1.json"))).error, HttpError::Certificate);

    // The system's authorities are trusted: pointed at the server's one, OpenSSL's default file is.
    ::setenv("SSL_CERT_FILE", server_->caFile().c_str(), 1);
    // The variable must be set before the client starts. It is removed again afterwards, since it
    // would otherwise stay in the environment of the whole process.
    RestartClient();
    EXPECT_TRUE(Fetch(HttpRequest::GetText(Primary("/ad/1.json"))).succeeded());
    ::unsetenv("SSL_CERT_FILE");

    // Nor with another server's authority.
    devserver::DevServer::Options other;
    // A separate folder beside the fixture's own. TearDown removes only dataDir_, so this test
    // deletes the other one itself.
    other.dataDir = dataDir_ + "-other";
    other.logRequests = false;
    devserver::DevServer stranger(other);
    std::string error;
    ASSERT_TRUE(stranger.Start(&error)) << error;
    engine::Settings::Override(engine::NetworkSettings::ExtraCaFileName, stranger.caFile());
    RestartClient();
    // The same client now refuses the fixture's server and accepts the stranger, so the refusal
    // comes from the chosen authority and not from a client that fails everywhere.
    EXPECT_EQ(Fetch(HttpRequest::GetText(Primary("/ad/1.json"))).error, HttpError::Certificate);
    EXPECT_TRUE(Fetch(HttpRequest::GetText(Url(stranger.host(devserver::HostRole::Primary), "/ad/1.json")))
                    .succeeded());
    // The client goes first so that its connections are closed before the server stops, the same
    // order as in the fixture's TearDown.
    client_.reset();
    stranger.Stop();
    std::filesystem::remove_all(other.dataDir);
}

TEST_F(HttpClientTest, RequestsThatCannotBeSentEndWithoutAFrame) {
    const HttpRequest plain =
        HttpRequest::GetText("http://" + server_->host(devserver::HostRole::Primary) + "/ad/1.json");
    EXPECT_TRUE(plain.isDone());
    // Plain http is refused before anything is sent, although the host and port are those of a
    // running server.
    EXPECT_EQ(plain.response().error, HttpError::InvalidUrl);

    // Unlike the authority file, this setting acts on the client already running: the next request
    // sees it without a restart.
    engine::Settings::Override(engine::NetworkSettings::ReachabilityName, "none");
    const HttpRequest offline = HttpRequest::GetText(Primary("/ad/1.json"));
    EXPECT_TRUE(offline.isDone());
    EXPECT_EQ(offline.response().error, HttpError::Offline);

    client_.reset();
    // A request made while no client exists still gives a usable handle that is done at once. The
    // reachability override is still in force here.
    const HttpRequest withoutClient = HttpRequest::GetText(Primary("/ad/1.json"));
    EXPECT_TRUE(withoutClient.isDone());
    EXPECT_EQ(withoutClient.response().error, HttpError::Offline);
}

TEST_F(HttpClientTest, StoppingTheClientCancelsOpenRequestsAtOnce) {
    std::vector<HttpRequest> requests;
    for (int i = 0; i < 4; ++i) requests.push_back(HttpRequest::GetText(Primary("/ad/1.json?fault=hang")));
    requests.push_back(HttpRequest::GetText(Primary("/ad/1.json?fault=drip&ms=200")));
    // One frame passes with the five requests open: four get no answer at all and the fifth
    // receives its body in slow pieces.
    runtime_.Frame(0.016f);
    const auto start = Clock::now();
    // Destroying the client must not wait for the server; even the shortest wait for a hanging
    // answer would have no end of its own.
    client_.reset();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0);
    // The handles outlive the client and keep their responses, so these can be read after it is
    // gone and without another frame.
    for (const auto& request : requests) EXPECT_EQ(request.response().error, HttpError::Cancelled);
}
