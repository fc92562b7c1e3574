// A dev server on free loopback ports, the game's network settings pointed at it and an HTTP client
// trusting its authority, inside a runtime whose frames hand the answers over. Destroyed in reverse:
// the client (closing its connections) before the server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "DevServer.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/NetworkSettings.h"

class DevServerFixture : public testing::Test {
protected:
    using Clock = std::chrono::steady_clock;

    static std::string NewDataDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string dir = (std::filesystem::temp_directory_path() /
                                 ("drivora-net-" + std::to_string(::getpid()) + "-" + info->name()))
                                    .string();
        std::filesystem::remove_all(dir);
        return dir;
    }

    void SetUp() override {
        dataDir_ = NewDataDir();
        devserver::DevServer::Options options;
        options.dataDir = dataDir_;
        options.logRequests = false;
        server_ = std::make_unique<devserver::DevServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        for (const auto& [name, value] : server_->GameSettings()) engine::Settings::Override(name, value);
        client_ = std::make_unique<engine::HttpClient>();
    }

    void TearDown() override {
        client_.reset();
        if (server_) server_->Stop();
        server_.reset();
        engine::Settings::ResetForTests();
        std::filesystem::remove_all(dataDir_);
    }

    // Makes a new client, for tests that change the settings it reads at start.
    void RestartClient() {
        client_.reset();
        client_ = std::make_unique<engine::HttpClient>();
    }

    static std::string Url(const std::string& host, const std::string& path) {
        return "https://" + host + path;
    }
    std::string Primary(const std::string& path) const {
        return Url(server_->host(devserver::HostRole::Primary), path);
    }
    std::string Secondary(const std::string& path) const {
        return Url(server_->host(devserver::HostRole::Secondary), path);
    }
    std::string Time(const std::string& path) const {
        return Url(server_->host(devserver::HostRole::Time), path);
    }

    // Runs frames until `done` or the wall-clock limit (false on the limit). Between frames it waits
    // for the worker's next answer rather than spinning, so a loaded machine keeps its time for the
    // server and the worker.
    bool PumpUntil(const std::function<bool()>& done, double limitSeconds = 10) {
        const auto end = Clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!done()) {
            if (Clock::now() > end) return false;
            runtime_.Frame(0.016f);
            if (!done() && client_) client_->WaitForAnswers(0.05);
        }
        return true;
    }

    engine::HttpResponse Fetch(engine::HttpRequest request) {
        EXPECT_TRUE(PumpUntil([&] { return request.isDone(); })) << request.url();
        return request.response();
    }

    engine::Runtime runtime_;
    std::string dataDir_;
    std::unique_ptr<devserver::DevServer> server_;
    std::unique_ptr<engine::HttpClient> client_;
};
