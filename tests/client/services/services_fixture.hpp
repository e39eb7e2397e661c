#pragma once
// A fresh content folder and user folder per test, the file system started on them, and the
// window, the mixer and the global services back at their starting state.

#include "client/services/services.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/window.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _base = std::filesystem::temp_directory_path() / ("vandor_services_" + std::to_string(::getpid()) +
                                                          "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(_base);
        std::filesystem::create_directories(content());
        std::filesystem::create_directories(user());
        ASSERT_TRUE(engine::files::init({ content().string(), user().string() }));
        engine::window::reset();
        engine::reset_audio_server();
        vandor::Services::reset_for_tests();
    }
    void TearDown() override {
        vandor::Services::reset_for_tests();
        engine::reset_audio_server();
        engine::window::reset();
        engine::files::shutdown();
        std::error_code ec;
        std::filesystem::remove_all(_base, ec);
    }

    std::filesystem::path content() const { return _base / "content"; }
    std::filesystem::path user() const { return _base / "user"; }

    void put(const std::filesystem::path& file, const std::string& bytes) const {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::optional<std::string> read(const std::filesystem::path& file) const {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // A fifth of a second of Ogg Vorbis: music is decoded by its file's ending.
    std::string ogg() const {
        return read(std::filesystem::path(VANDOR_SOURCE_DIR) / "tests/client/services/data/tone.ogg")
            .value_or("");
    }

    // A silent 16-bit mono WAV, which the mixer decodes whatever the file's ending: 10 ms
    // unless told otherwise.
    static std::string wav(uint32_t samples = 441, uint32_t rate = 44100) {
        std::string out;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out += char((v >> (8 * i)) & 0xff);
        };
        auto u16 = [&](uint16_t v) {
            out += char(v & 0xff);
            out += char(v >> 8);
        };
        out += "RIFF";
        u32(36 + samples * 2);
        out += "WAVEfmt ";
        u32(16);
        u16(1);
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        out += "data";
        u32(samples * 2);
        out += std::string(samples * 2, '\0');
        return out;
    }

private:
    std::filesystem::path _base;
};
