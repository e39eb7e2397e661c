/*
 * Gives each test its own directory under the system's temporary folder and runs the process-wide
 * file layer on it from SetUp to TearDown. Test bodies place files with put_content and read them
 * through engine::files.
 */
#pragma once
// A fresh content folder and user folder per test, removed afterwards, with the file system
// started on them.

#include "engine/platform/files.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

class TempRootsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's full name keep tests that run in parallel out of each
        // other's folders.
        _base = std::filesystem::temp_directory_path() / ("vandor_platform_" + std::to_string(::getpid()) +
                                                          "_" + info->test_suite_name() + "_" + info->name());
        // Clears what an interrupted run with the same process id may have left.
        std::filesystem::remove_all(_base);
        std::filesystem::create_directories(content());
        std::filesystem::create_directories(user());
        ASSERT_TRUE(engine::files::init({ content().string(), user().string() }));
    }
    void TearDown() override {
        engine::files::shutdown();
        // With an error code remove_all does not throw, so a failed cleanup does not fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(_base, ec);
    }

    std::filesystem::path base() const { return _base; }
    std::filesystem::path content() const { return _base / "content"; }
    std::filesystem::path user() const { return _base / "user"; }

    // Puts a file into the built-in content folder.
    void put_content(const std::string& rel, const std::string& text) const {
        const auto p = content() / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

private:
    std::filesystem::path _base;
};
