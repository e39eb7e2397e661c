// Chunk streaming: the part that keeps the chunks (the queue drained within a per-frame budget,
// the applied set, the cache of recently applied chunks), and the world's side of it: applying a
// chunk to the grid and the layers, unloading, the reset on a floor change, the teleport markers
// and the debug overlay.
#include "client/scenes/world/world_chunks.hpp"

#include "client/scenes/world/chunk_debug_overlay.hpp"
#include "client/scenes/world/world.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/animated_sprite_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/sprite_frames.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/tile_map_layer.hpp"

#include <fmt/printf.h>

namespace vandor {

using engine::Vec2i;

namespace {

// The teleport sheets: 4 by 4 frames of 125 px, one frame every 0.08 s, looping.
constexpr int TELEPORT_CELL_PX = 125;
constexpr float TELEPORT_FPS = 1.0f / 0.08f;

std::shared_ptr<engine::SpriteFrames> teleport_frames(int tid) {
    static std::shared_ptr<engine::SpriteFrames> frames[2];
    std::shared_ptr<engine::SpriteFrames>& f = frames[tid == T_TELEPORT_OUT ? 1 : 0];
    if (!f) {
        engine::TextureRef sheet =
            engine::load_texture(tid == T_TELEPORT_OUT ? "res://assets/Tiles/teleport_out_anim.png"
                                                       : "res://assets/Tiles/teleport_in_anim.png");
        if (!sheet) return nullptr;
        f = std::make_shared<engine::SpriteFrames>();
        f->add_animation("default");
        f->set_animation_speed("default", TELEPORT_FPS);
        f->set_animation_loop("default", true);
        std::vector<int> order(16);
        for (int i = 0; i < 16; ++i)
            order[size_t(i)] = i;
        f->add_sheet_frames("default", sheet, 4, 4, order);
    }
    return f;
}

} // namespace

// ---------------------------------------------------------------- the chunks part

bool StreamedChunks::acceptable(const ChunkData& chunk) {
    if (chunk.is_valid()) return true;
    engine::log::warn(fmt::sprintf("World: chunk_load recusado (cx=%d cy=%d floor=%d ox=%d oy=%d)", chunk.cx,
                                   chunk.cy, chunk.floor, chunk.ox, chunk.oy));
    return false;
}

void StreamedChunks::apply_chunk(ChunkData chunk) {
    if (!acceptable(chunk)) return;
    _chunk_queue.push_back(std::move(chunk));
}

const DecodedChunk& StreamedChunks::take(const ChunkData& chunk) {
    _loaded_chunks.insert(chunk.key());
    decode_chunk(chunk, _decoded);
    return _decoded;
}

bool StreamedChunks::forget(int cx, int cy, int floor) {
    std::erase_if(_chunk_queue,
                  [&](const ChunkData& c) { return c.cx == cx && c.cy == cy && c.floor == floor; });
    return _loaded_chunks.erase(chunk_key(cx, cy, floor)) > 0;
}

void StreamedChunks::forget_all() {
    _loaded_chunks.clear();
    _chunk_queue.clear();
}

void StreamedChunks::_drain_chunk_queue() {
    _evict_old_cached_chunks();
    if (_chunk_queue.empty()) return;
    const auto work_us = [this] { return _work_clock ? _work_clock() : engine::os::ticks_usec(); };
    const uint64_t start = work_us();
    do {
        ChunkData chunk = std::move(_chunk_queue.front());
        _chunk_queue.pop_front();
        _world._apply_chunk_sync(chunk);
    } while (!_chunk_queue.empty() && work_us() - start < uint64_t(World::CHUNK_PROCESS_BUDGET_US));
}

void StreamedChunks::_cache_chunk(const ChunkData& chunk) { _chunk_cache.put(chunk, _world.now_ms()); }

void StreamedChunks::_evict_old_cached_chunks() { _chunk_cache.sweep(_world.now_ms()); }

int StreamedChunks::_apply_cached_chunks_near(int p_floor, int wx, int wy) {
    if (wx < 0 || wy < 0 || _chunk_cache.empty()) return 0;
    const int ccx = chunk_of_tile(wx), ccy = chunk_of_tile(wy);
    int applied = 0;
    for (int cy = ccy - 2; cy <= ccy + 2; ++cy)
        for (int cx = ccx - 2; cx <= ccx + 2; ++cx) {
            const ChunkCache::Entry* e = _chunk_cache.find(chunk_key(cx, cy, p_floor));
            if (!e) continue;
            // A copy: applying enters the chunk into the cache again, which replaces the entry.
            const ChunkData data = e->data;
            _world._apply_chunk_sync(data);
            ++applied;
        }
    return applied;
}

// ---------------------------------------------------------------- the world's side

void World::_apply_chunk_sync(const ChunkData& chunk) {
    if (!StreamedChunks::acceptable(chunk)) return;
    const int current = _current_world_floor();
    const bool below = chunk.floor == current - 1;
    if (chunk.floor != current && !below) return;
    engine::TileMapLayer* layer = below ? _ground_below : _ground;
    const DecodedChunk& decoded = _chunks.take(chunk);
    const ChunkCells& cells = decoded.tiles;
    // Only the cells at non-negative world coordinates are applied. The grid grows row by row
    // as it would cell by cell: to the row's first cell (new rows take the width in force), then
    // to its last.
    if (!below) {
        const int far_x = chunk.ox + CHUNK_SIZE - 1, far_y = chunk.oy + CHUNK_SIZE - 1;
        if (far_x >= 0 && far_y >= 0) {
            const int first_x = std::max(chunk.ox, 0);
            for (int wy = std::max(chunk.oy, 0); wy <= far_y; ++wy) {
                _tiles.grow_grid_to(first_x, wy);
                _tiles.grow_grid_to(far_x, wy);
            }
        }
    }
    for (int i = 0; i < CHUNK_CELLS; ++i) {
        const int t = cells[size_t(i)];
        const int wx = chunk.ox + i % CHUNK_SIZE, wy = chunk.oy + i / CHUNK_SIZE;
        if (wx < 0 || wy < 0) continue;
        const Vec2i cell { wx, wy };
        int old_id = -1;
        if (!below) {
            int& slot = map_data[size_t(wy)][size_t(wx)];
            old_id = slot;
            slot = t;
        }
        if (t == T_VOID) {
            layer->erase_cell(cell);
            continue;
        }
        if (std::string_view kind = marker_deco_kind(t); !kind.empty()) {
            // The floor below gets no sprites: it shows the ground that its decorations give
            // beneath the marker, or the backdrop would show through as a dark square.
            const int under = below ? decoded.deco[size_t(i)] : 0;
            if (under > 0 && under < T_VOID && !is_marker_id(under))
                layer->set_cell(cell, 0, { under, 0 });
            else
                layer->erase_cell(cell);
            if (!below) _ensure_deco_marker(wx, wy, kind, true);
            continue;
        }
        if (!below && is_marker_id(old_id)) _despawn_deco_marker(wx, wy);
        layer->set_cell(cell, 0, { is_teleport_id(t) ? T_STONE_FLOOR : t, 0 });
        if (!below && is_teleport_id(t) && _chunk_mode) _spawn_single_teleport_anim(wx, wy, t);
    }
    if (!below) {
        _restore_chest_tiles_in_rect(chunk.ox, chunk.oy, chunk.ox + CHUNK_SIZE, chunk.oy + CHUNK_SIZE);
        if (decoded.has_deco) apply_deco_values(decoded.deco, chunk.ox, chunk.oy);
        _cache_chunk(chunk);
    }
    if (ChunkDebugOverlay* o = _chunk_debug.get()) o->queue_redraw();
}

void World::_apply_chunk_deco_rle(const ChunkData& chunk, int ox, int oy) {
    if (chunk.has_deco()) apply_deco_values(_decode_deco_rle(chunk.deco_rle), ox, oy);
}

void World::apply_deco_values(const ChunkCells& values, int ox, int oy) {
    engine::TileMapLayer* deco = _ensure_deco_layer();
    if (!deco) return;
    for (int i = 0; i < CHUNK_CELLS; ++i) {
        const int wx = ox + i % CHUNK_SIZE, wy = oy + i / CHUNK_SIZE;
        if (wx < 0 || wy < 0) continue;
        const int v = values[size_t(i)];
        if (v > 0 && is_marker_id(v)) {
            deco->erase_cell({ wx, wy });
            _ensure_deco_marker(wx, wy, marker_deco_kind(v), true);
        } else if (v > 0) {
            deco->set_cell({ wx, wy }, 0, { v, 0 });
        } else {
            deco->erase_cell({ wx, wy });
        }
    }
}

void World::unload_chunk(int cx, int cy, int chunk_floor) {
    const int floor = chunk_floor == UNLOAD_CURRENT_FLOOR ? _current_world_floor() : chunk_floor;
    const bool below = floor == _current_world_floor() - 1;
    if (!_chunks.forget(cx, cy, floor)) return;
    engine::TileMapLayer* layer = below ? _ground_below : _ground;
    engine::TileMapLayer* deco = below ? nullptr : _deco.get();
    const int64_t x0 = int64_t(cx) * CHUNK_SIZE, y0 = int64_t(cy) * CHUNK_SIZE;
    for (int i = 0; i < CHUNK_CELLS; ++i) {
        const Vec2i cell { int(x0 + i % CHUNK_SIZE), int(y0 + i / CHUNK_SIZE) };
        layer->erase_cell(cell);
        if (below) continue;
        if (deco) deco->erase_cell(cell);
        // The chunk's sprites go with its ground: left standing they would float over the
        // backdrop and pile up, one for every tree the player ever passed.
        const int64_t key = cell_key(cell);
        if (auto m = _deco_marker_spawns.find(key); m != _deco_marker_spawns.end() && m->second.streamed) {
            free_node(m->second.sprite.get());
            _deco_marker_spawns.erase(m);
        }
        if (auto t = _teleport_anims.find(key); t != _teleport_anims.end()) {
            free_node(t->second.get());
            _teleport_anims.erase(t);
        }
    }
}

void World::reset_chunk_state(bool clear_deco_markers) {
    for (engine::TileMapLayer* layer : { _ground, _walls, _ground_below, _walls_below })
        layer->clear();
    if (engine::TileMapLayer* deco = _deco.get()) deco->clear();
    _chunks.forget_all();
    _tiles.clear_grid();
    if (clear_deco_markers) {
        _clear_all_deco_markers();
    } else {
        // What the forgotten chunks placed goes with them: no unload will ever name those
        // chunks again, and the chunks that come next place their own.
        std::erase_if(_deco_marker_spawns, [](auto& entry) {
            if (!entry.second.streamed) return false;
            free_node(entry.second.sprite.get());
            return true;
        });
    }
    if (_chunk_mode) {
        // A streamed world's teleport markers all come from its chunks.
        for (auto& [key, anim] : _teleport_anims)
            free_node(anim.get());
        _teleport_anims.clear();
    }
    if (ChunkDebugOverlay* o = _chunk_debug.get()) o->queue_redraw();
}

void World::_ensure_chunk_debug_overlay() {
    if (_chunk_debug) return;
    auto overlay = std::make_unique<ChunkDebugOverlay>();
    overlay->world_ref.reset(this);
    _chunk_debug.reset(static_cast<ChunkDebugOverlay*>(add_child(std::move(overlay))));
}

engine::AnimatedSprite2D* World::teleport_anim_at(Vec2i cell) const {
    auto it = _teleport_anims.find(cell_key(cell));
    return it == _teleport_anims.end() ? nullptr : it->second.get();
}

void World::_spawn_single_teleport_anim(int wx, int wy, int tid) {
    // One marker per cell: a chunk applied again keeps the one already standing there.
    const int64_t key = cell_key({ wx, wy });
    if (auto it = _teleport_anims.find(key); it != _teleport_anims.end()) {
        if (it->second) return;
        _teleport_anims.erase(it);
    }
    std::shared_ptr<engine::SpriteFrames> frames = teleport_frames(tid);
    if (!frames) return;
    auto anim = std::make_unique<engine::AnimatedSprite2D>(TELEPORT_NODE);
    anim->set_sprite_frames(std::move(frames));
    const float s = float(TILE_SIZE) / float(TELEPORT_CELL_PX);
    anim->set_scale({ s, s });
    anim->set_position(cell_center({ wx, wy }));
    anim->set_z_index(1);
    anim->set_texture_filter(engine::TextureFilter::Linear);
    auto* a = static_cast<engine::AnimatedSprite2D*>(_entities->add_child(std::move(anim)));
    a->set_frame(0);
    a->play("default");
    _teleport_anims.emplace(key, a);
}

} // namespace vandor
