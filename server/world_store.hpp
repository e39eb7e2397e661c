#pragma once
// The world's writes, through the database writer like every other write.

#include "server/database.hpp"
#include "server/server_log.hpp"
#include "server/world/world_types.hpp"

namespace server {

class DatabaseWorldStore : public world::WorldStore {
public:
    DatabaseWorldStore(Database& db, slog::Limited& log)
        : _db(db)
        , _log(log) {}

    void add_opened_chest(int64_t character_id, const ChestRow& chest,
                          std::function<void(bool)> done) override;
    void save_position(int64_t character_id, const std::string& map_id, int x, int y) override;

private:
    Database& _db;
    slog::Limited& _log;
};

} // namespace server
