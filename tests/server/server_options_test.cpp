#include "server/server_options.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using server::ServerOptions;

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The README's option table is what operators read: every option, with its real default.
TEST(ServerOptions, TheReadmeListsEveryOptionWithItsDefault) {
    const std::string readme = read_file(VANDOR_SOURCE_DIR "/server/README.md");
    ASSERT_FALSE(readme.empty());
    const ServerOptions defaults;
    for (const auto& o : server::option_table()) {
        const std::string flag = std::string("`") + o.flag + " " + o.value_name + "`";
        const size_t row = readme.find("| " + flag);
        ASSERT_NE(row, std::string::npos) << o.flag << " is missing from server/README.md";
        const std::string line = readme.substr(row, readme.find('\n', row) - row);
        EXPECT_NE(line.find("| `" + o.get(defaults) + "` |"), std::string::npos)
            << o.flag << ": the README does not give its default " << o.get(defaults) << ": " << line;
    }
}

TEST(ServerOptions, ValuesAreCheckedAndSet) {
    ServerOptions o;
    bool debug = false, help = false;
    std::string error;
    ASSERT_TRUE(server::parse_options({ "--port", "0", "--hash-queue", "12", "--db", "x.db", "--debug" }, o,
                                      debug, help, error))
        << error;
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.hash_queue, 12);
    EXPECT_EQ(o.db_path, "x.db");
    EXPECT_TRUE(debug);
    EXPECT_FALSE(help);

    const std::vector<std::vector<std::string>> bad = {
        { "--port", "70000" }, { "--port", "-1" }, { "--port", "8x" }, { "--hash-queue", "0" },
        { "--nope", "1" },     { "--port" },       { "--db", "" },
    };
    for (const auto& args : bad) {
        ServerOptions fresh;
        EXPECT_FALSE(server::parse_options(args, fresh, debug, help, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
    EXPECT_NE(server::usage_text().find("--max-handshakes-per-address N"), std::string::npos);
}

} // namespace
