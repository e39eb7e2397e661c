/*
 * Moves and fights for the monsters of each zone, driven by tick(), which revives the dead whose
 * time has come and calls think() for the living whose next_think has passed. think() is a small
 * state machine: Idle monsters sleep or wander, Chase follows a player and attacks, and Return
 * walks home and heals. Each branch sets next_think, so a monster's pace is the gap between its
 * thoughts. Steps are tested with free_for() and then made by step_to(), which tells _presence.
 * Path searches draw on one budget, _paths_left, that tick() refills for all zones together.
 */
#include "server/world/monsters.hpp"

#include "common/chunk_codec.hpp"

#include <algorithm>
#include <cmath>

namespace server::world {
namespace {

using engine::Vec2i;

// The cast drops any fraction of a clock tick.
WorldClock::duration span(Seconds s) { return std::chrono::duration_cast<WorldClock::duration>(s); }
WorldClock::duration ms(int64_t n) { return std::chrono::milliseconds(n); }

// Straight-line distance, used for sight, reach and radius: a side neighbour is 1 away, a diagonal
// one about 1.414. The limits LOSE and LEASH count king's steps through steps_between instead.
double distance(int ax, int ay, int bx, int by) { return std::hypot(double(ax - bx), double(ay - by)); }

int sign(int v) { return (v > 0) - (v < 0); }

// The facing of a step as the client names it; a diagonal faces by its vertical part.
std::string_view facing(int dx, int dy) {
    // The order of the tests decides: (1, -1) is "up", and no movement at all falls through to
    // "right".
    if (dy < 0) return "up";
    if (dy > 0) return "down";
    if (dx < 0) return "left";
    return "right";
}

// The zone's cells as a monster's walk sees them: walls, closed doors, spell walls and protection
// zones block; stairs and teleports are never entered.
struct MonsterGrid {
    const Zone& z;
    // Players are not part of this view, and other monsters are handed to the search separately. A
    // path can therefore cross a tile a player stands on; step_towards tests each tile again
    // before it is entered.
    vandor::PathCell cell(int x, int y) const {
        if (!z.passable(x, y) || z.in_pz(x, y)) return vandor::PathCell::Blocked;
        return z.is_passage(x, y) ? vandor::PathCell::Teleport : vandor::PathCell::Open;
    }
};

} // namespace

// Walks a Bresenham line and looks at each cell it lands on. From (0, 0) to (2, 1) it starts with
// err = 1, steps on both axes to (1, 1), then along x to the end, so only (1, 1) is tested. The
// way back passes (1, 0) instead, so the order of the ends can matter.
bool line_of_sight(const Zone& z, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = sign(x1 - x0), sy = sign(y1 - y0);
    int err = dx + dy;
    int x = x0, y = y0;
    for (;;) {
        if (x == x1 && y == y1) return true;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
        // Only the cell landed on is tested; a diagonal step does not look at the two cells beside
        // it.
        if ((x != x1 || y != y1) && !z.see_through(x, y)) return false;
    }
}

// ---- Coming into the world ----

void Monsters::seed(Zone& z, TimePoint now) {
    for (const MonsterArea& a : _w.content->monster_areas) {
        if (a.map_id != z.map_id() || a.count <= 0) continue;
        const vandor::MonsterConfig* cfg = _w.content->monster(a.type);
        if (!cfg) {
            // The note callback is optional, and the name from the content is cut to 64 characters
            // before it is passed on.
            if (_w.note)
                _w.note("monsters",
                        "an area of an unknown monster type is left out: " + a.type.substr(0, 64));
            continue;
        }
        // A width or height below 1 becomes 1, because spawn() rolls from x to x + w - 1 and a
        // width of 0 would give it an empty range.
        add_spawn(z, { cfg, a.x, a.y, std::max(1, a.w), std::max(1, a.h), a.count, Seconds(a.respawn_s) },
                  now);
    }
}

// Monsters refer to their area by its index in z.spawns, so the list can grow, but its entries
// must keep their order. Monsters that find no room now still belong to the zone, are left dead,
// and are tried again by tick(); the returned count leaves them out.
size_t Monsters::add_spawn(Zone& z, MonsterSpawn s, TimePoint now) {
    if (!s.config) return 0;
    z.spawns.push_back(s);
    const size_t index = z.spawns.size() - 1;
    size_t placed = 0;
    // The cap counts the monsters of the whole zone, so a late area may get fewer than its count
    // or none.
    for (int i = 0; i < s.count && z.monsters.size() < MAX_PER_ZONE; ++i) {
        auto m = std::make_unique<Monster>();
        m->id = _w.next_monster_id++;
        m->config = s.config;
        m->spawn = index;
        // A configured health of 0 or less still gives 1 hit point.
        m->max_hp = std::clamp<int64_t>(s.config->health, 1, 1'000'000'000);
        // The reference is taken before the pointer is moved; the monster itself stays where it is
        // in memory when the zone takes ownership.
        Monster& ref = *m;
        z.add_monster(std::move(m));
        if (spawn(z, ref, false, now)) ++placed;
    }
    return placed;
}

// Tries up to 40 random tiles of the area and takes the first free one. Success resets the state
// of the former life and makes the tile the new home; failure leaves the monster dead with a new
// respawn_at.
bool Monsters::spawn(Zone& z, Monster& m, bool respawn, TimePoint now) {
    const MonsterSpawn& s = z.spawns[m.spawn];
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int x = int(_w.roll(s.x, s.x + s.w - 1));
        const int y = int(_w.roll(s.y, s.y + s.h - 1));
        if (!free_for(z, x, y)) continue;
        m.x = m.home_x = x;
        m.y = m.home_y = y;
        m.hp = m.max_hp;
        m.alive = true;
        m.mode = MonsterMode::Idle;
        m.target = 0;
        m.path.clear();
        m.stuck = 0;
        m.stunned_until = m.slowed_until = m.taunted_until = m.marked_until = {};
        // The random delay of up to two seconds keeps monsters placed together from all thinking
        // in the same tick.
        m.next_think = now + ms(_w.roll(0, 2000));
        _presence.monster_placed(z, m, respawn);
        return true;
    }
    m.alive = false;
    m.respawn_at = now + std::chrono::seconds(5); // the area is full: try again soon
    return false;
}

// ---- The tick ----

void Monsters::tick(TimePoint now) {
    // One budget serves all zones, so monsters visited early in the walk get the searches first.
    // Both counters describe the last tick and must be reset before it starts.
    _paths_left = PATHS_PER_TICK;
    _thought = 0;
    for (auto& [id, zp] : _w.zones) {
        Zone& z = *zp;
        for (auto& mp : z.monsters) {
            Monster& m = *mp;
            if (!m.alive) {
                // A revived monster does not think in this tick; spawn() has set its next_think.
                if (now >= m.respawn_at) spawn(z, m, true, now);
                continue;
            }
            if (now < m.next_think) continue;
            ++_thought;
            think(z, m, now);
        }
    }
}

// Used both to choose a target and to pick the victims of a fire wave. Protection ends at
// protected_until itself, not after it.
bool Monsters::can_hurt(const Zone& z, const Player& p, TimePoint now) const {
    return !p.dead && p.zone == &z && !z.in_pz(p.x, p.y) && now >= p.protected_until;
}

// The target is kept as an id and looked up at each thought, so a player who is no longer listed
// is simply not found. Sight is not asked for here: a chase goes on around a wall. A target 12
// king's steps away is kept, one 13 away is lost.
Player* Monsters::target_of(Zone& z, Monster& m, TimePoint now) {
    auto it = _w.by_character.find(m.target);
    if (it == _w.by_character.end()) return nullptr;
    Player* p = it->second;
    if (!can_hurt(z, *p, now) || steps_between(m.x, m.y, p->x, p->y) > LOSE) return nullptr;
    return p;
}

Player* Monsters::notice(Zone& z, Monster& m, TimePoint now) {
    Player* best = nullptr;
    // The half tile rounds the circle off: a player at an offset of (7, 2) is 7.28 away and
    // noticed, one at (7, 3) is 7.62 away and not.
    double best_d = SIGHT + 0.5;
    // Nine chunks are enough only while a chunk is at least SIGHT tiles wide.
    for (int cy = m.cy - 1; cy <= m.cy + 1; ++cy)
        for (int cx = m.cx - 1; cx <= m.cx + 1; ++cx) {
            const ChunkSlot* s = z.find_slot(cx, cy);
            if (!s) continue;
            for (Player* p : s->players) {
                const double d = distance(m.x, m.y, p->x, p->y);
                // The distance test comes first, so the line is walked only for players nearer
                // than the best so far. Of two equally near players the first found stays.
                if (d >= best_d || !can_hurt(z, *p, now) || !line_of_sight(z, m.x, m.y, p->x, p->y)) continue;
                best = p;
                best_d = d;
            }
        }
    return best;
}

void Monsters::think(Zone& z, Monster& m, TimePoint now) {
    // Sleeps exactly to the end of the stun, with no thoughts in between.
    if (now < m.stunned_until) {
        m.next_think = m.stunned_until;
        return;
    }
    // A slow of 0.5 doubles the step time to 1 second. The floor of 0.1 keeps the divisor above
    // zero, so even a slow of 1 gives 5 seconds and not an endless step.
    const Seconds step = now < m.slowed_until ? STEP / std::max(0.1, 1.0 - m.slow) : STEP;
    // On the way home it looks for nobody; taunt() can still turn it, since it sets the mode to
    // Chase directly.
    if (m.mode == MonsterMode::Return) return go_home(z, m, step, now);

    Player* t = m.mode == MonsterMode::Chase ? target_of(z, m, now) : nullptr;
    // A taunt holds only while target_of still accepts the player.
    const bool taunted = t && now < m.taunted_until;
    if (!taunted && m.mode == MonsterMode::Chase && steps_between(m.x, m.y, m.home_x, m.home_y) > LEASH)
        t = nullptr;
    if (!t) {
        // Nobody in sight of a monster nobody sees.
        const ChunkSlot* here = z.find_slot(m.cx, m.cy);
        // Only an idle monster may sleep. One that is chasing or going home carries on without
        // watchers, so it is not left standing far from home.
        if (m.mode == MonsterMode::Idle && (!here || here->watchers.empty())) {
            m.next_think = now + span(ASLEEP);
            return;
        }
        t = notice(z, m, now);
    }
    if (!t) {
        // The first step home is taken in this same thought. Target and path are cleared first,
        // since the path led to the player.
        if (m.mode == MonsterMode::Chase) {
            m.mode = MonsterMode::Return;
            m.target = 0;
            m.path.clear();
            return go_home(z, m, step, now);
        }
        return wander(z, m, now);
    }
    // step_towards judges a path only by where its goal lies, so a path made for another target is
    // dropped here.
    if (m.target != t->id) m.path.clear();
    m.mode = MonsterMode::Chase;
    m.target = t->id;
    chase(z, m, *t, step, now);
}

// Tries the fire wave, then the plain attack, then a step. next_think is set before any of them,
// so each early return leaves the monster with a time to wake.
void Monsters::chase(Zone& z, Monster& m, Player& t, Seconds step, TimePoint now) {
    const vandor::MonsterConfig& cfg = *m.config;
    m.next_think = now + span(step);
    if (now >= m.next_attack && fire_wave(z, m, t, now)) return;
    const double d = distance(m.x, m.y, t.x, t.y);
    // Below 1.5 only the eight neighbours are in reach, and nothing can stand between adjacent
    // cells, so the line is not walked. The 1e-9 keeps rounding from losing a target that stands
    // exactly at the range.
    const bool in_reach =
        d <= cfg.attack_range + 1e-9 && (cfg.attack_range < 1.5 || line_of_sight(z, m.x, m.y, t.x, t.y));
    if (in_reach) {
        face(z, m, t.x, t.y);
        if (now >= m.next_attack) {
            m.next_attack = now + span(ATTACK_EVERY);
            _combat.monster_hits(z, m, t, _w.roll(std::max(0, cfg.damage_min), std::max(0, cfg.damage_max)),
                                 now);
        }
        // Wakes when the next attack is ready, but no later than a step from now and no sooner
        // than 50 ms. Right after an attack that is one step, so a player who walks away is
        // followed before the 2 seconds are over.
        m.next_think = std::min(m.next_think, std::max(m.next_attack, now + ms(50)));
        return;
    }
    // Beside the player on a diagonal with a reach that only covers the sides: to a side.
    if (steps_between(m.x, m.y, t.x, t.y) == 1) {
        // With a reach of 1, a monster at (5, 5) cannot hit a player at (6, 6), 1.41 away; from
        // (6, 5) or (5, 6) it can. If both are taken it waits.
        if (free_for(z, t.x, m.y)) return step_to(z, m, t.x, m.y);
        if (free_for(z, m.x, t.y)) return step_to(z, m, m.x, t.y);
        return;
    }
    step_towards(z, m, t.x, t.y);
}

void Monsters::go_home(Zone& z, Monster& m, Seconds step, TimePoint now) {
    m.next_think = now + span(step);
    // One tile away counts as home because step_towards never enters the goal tile itself. The
    // other way out is 11 failed steps in a row, since a successful one sets stuck back to 0.
    if (steps_between(m.x, m.y, m.home_x, m.home_y) <= 1 || m.stuck > 10) {
        m.mode = MonsterMode::Idle;
        m.stuck = 0;
        m.home_x = m.x; // a monster that cannot get back makes its home where it stands
        m.home_y = m.y;
        m.next_think = now + std::chrono::seconds(1);
        if (m.hp < m.max_hp) {
            m.hp = m.max_hp;
            // Healed at home: only its health bar, a state.
            _presence.to_watchers(z, m.x, m.y,
                                  state_frame(Aspect::Health, monster_entity(m.id),
                                              Record { { "type", "monster_hp" },
                                                       { "id", m.id },
                                                       { "hp", m.hp },
                                                       { "max_hp", m.max_hp },
                                                       { "dmg", 0 },
                                                       { "attacker", 0 } }));
        }
        return;
    }
    if (step_towards(z, m, m.home_x, m.home_y))
        m.stuck = 0;
    else
        ++m.stuck;
}

void Monsters::wander(Zone& z, Monster& m, TimePoint now) {
    m.next_think = now + ms(_w.roll(1500, 3500));
    if (!_w.chance(0.4)) return;
    // An area of width 5 at x = 10 covers 10 to 14, and the test below lets the monster stand on 9
    // to 15. A roll of (0, 0) names its own tile, which free_for finds taken, so it stays.
    const MonsterSpawn& s = z.spawns[m.spawn];
    const int x = m.x + int(_w.roll(-1, 1));
    const int y = m.y + int(_w.roll(-1, 1));
    // Within its area (a tile of slack at the edge) and near home.
    if (x < s.x - 1 || y < s.y - 1 || x > s.x + s.w || y > s.y + s.h) return;
    if (steps_between(x, y, m.home_x, m.home_y) > LEASH / 2 || !free_for(z, x, y)) return;
    if (x != m.x && y != m.y && (!free_for(z, x, m.y) || !free_for(z, m.x, y))) return; // no corner cutting
    step_to(z, m, x, y);
}

// ---- Steps ----

bool Monsters::free_for(Zone& z, int x, int y) {
    // The common test for placing and stepping. Living players block a tile, dead ones do not, and
    // a chunk without a slot holds no players to ask about.
    if (!z.passable(x, y) || z.in_pz(x, y) || z.is_passage(x, y) || z.monster_at(x, y)) return false;
    const ChunkSlot* s = z.find_slot(vandor::chunk_of_tile(x), vandor::chunk_of_tile(y));
    if (s)
        for (const Player* p : s->players)
            if (p->x == x && p->y == y && !p->dead) return false;
    return true;
}

// Does not test the tile: callers must have asked free_for. The facing is worked out from the old
// position, so it comes before the coordinates change.
void Monsters::step_to(Zone& z, Monster& m, int x, int y) {
    const int ox = m.x, oy = m.y;
    m.dir = facing(x - ox, y - oy);
    m.x = x;
    m.y = y;
    _presence.monster_moved(z, m, ox, oy);
}

// Turns by the longer axis, unlike a step: a player 3 to the right and 1 down gives "right", where
// facing(3, 1) would say "down". Equal distances go by the vertical. Nothing is sent when the
// facing stays the same.
void Monsters::face(Zone& z, Monster& m, int x, int y) {
    const int dx = x - m.x, dy = y - m.y;
    const std::string_view dir = std::abs(dx) > std::abs(dy) ? facing(dx, 0) : facing(0, dy);
    if (dir == m.dir) return;
    m.dir = dir;
    _presence.monster_moved(z, m, m.x, m.y); // a move onto its own tile turns it
}

// Follows the planned path if there is one and otherwise takes the best free neighbour. The goal
// tile is never entered, because a player may stand on it.
bool Monsters::step_towards(Zone& z, Monster& m, int gx, int gy) {
    const Vec2i goal { gx, gy };
    // A path stays in use while its goal is within one step of the present one, so a player who
    // shifts by a tile costs no new search.
    const bool path_holds =
        m.path_at < m.path.size() && steps_between(m.path_goal.x, m.path_goal.y, gx, gy) <= 1;
    if (!path_holds && _paths_left > 0) {
        // The search is paid for whether or not it finds a path.
        --_paths_left;
        _near.clear();
        for (int cy = m.cy - 1; cy <= m.cy + 1; ++cy)
            for (int cx = m.cx - 1; cx <= m.cx + 1; ++cx)
                if (const ChunkSlot* s = z.find_slot(cx, cy))
                    for (const Monster* o : s->monsters)
                        if (o != &m) _near.push_back({ o->x, o->y });
        m.path = _paths.find(MonsterGrid { z }, { m.x, m.y }, goal, _near, true, PATH_ITERATIONS);
        m.path_at = 0;
        m.path_goal = goal;
    }
    // Asked again because the budget may be spent, and an old path to some other place must not be
    // followed.
    if (m.path_at < m.path.size() && steps_between(m.path_goal.x, m.path_goal.y, gx, gy) <= 1) {
        const Vec2i next = m.path[m.path_at];
        // A next tile that is not adjacent means the monster has left its path, for instance by a
        // direct step.
        if (next != goal && steps_between(next.x, next.y, m.x, m.y) == 1 && free_for(z, next.x, next.y)) {
            ++m.path_at;
            step_to(z, m, next.x, next.y);
            return true;
        }
        m.path.clear(); // blocked meanwhile (or it leads onto the player): plan again next time
    }
    // No path to follow this tick: the free neighbour that brings it nearest, never farther.
    int best_x = m.x, best_y = m.y;
    double best = distance(m.x, m.y, gx, gy);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (!dx && !dy) continue;
            const int x = m.x + dx, y = m.y + dy;
            if (x == gx && y == gy) continue;
            // A diagonal needs both side tiles free, so it cannot slip past a corner.
            if (dx && dy && (!free_for(z, x, m.y) || !free_for(z, m.x, y))) continue;
            const double d = distance(x, y, gx, gy);
            // From (0, 0) towards (3, 1) the distance is 3.16; (1, 0) brings it to 2.24 and (1, 1)
            // to 2, so (1, 1) wins. Demanding a real gain keeps the monster from pacing between
            // equally near tiles.
            if (d + 1e-9 < best && free_for(z, x, y)) {
                best = d;
                best_x = x;
                best_y = y;
            }
        }
    if (best_x == m.x && best_y == m.y) return false;
    step_to(z, m, best_x, best_y);
    return true;
}

// ---- Attacks ----

bool Monsters::fire_wave(Zone& z, Monster& m, Player& t, TimePoint now) {
    const vandor::MonsterConfig& cfg = *m.config;
    // A depth, width or range of 0 in the configuration means the type has no wave.
    if (cfg.fire_wave_depth <= 0 || cfg.fire_wave_width <= 0 || cfg.fire_range <= 0 || now < m.next_wave)
        return false;
    if (distance(m.x, m.y, t.x, t.y) > cfg.fire_range + 1e-9) return false;
    const int dx = t.x - m.x, dy = t.y - m.y;
    const bool vertical = std::abs(dy) >= std::abs(dx);
    const int ax = vertical ? 0 : sign(dx), ay = vertical ? sign(dy) : 0; // along the wave
    // A width of 3 reaches from -1 to 1. An even width cannot be centred: 4 gives -3 / 2 = -1 and
    // 4 / 2 = 2, so the extra tile lies on the positive side.
    const int lo = -(cfg.fire_wave_width - 1) / 2, hi = cfg.fire_wave_width / 2;
    auto in_wave = [&](int x, int y) {
        // The product with the unit direction counts tiles ahead of the monster; its own row is 0
        // and lies outside the wave.
        const int along = (x - m.x) * ax + (y - m.y) * ay;
        const int across = vertical ? x - m.x : y - m.y;
        return along >= 1 && along <= cfg.fire_wave_depth && across >= lo && across <= hi;
    };
    // A target within fire_range may still be too far to the side or beyond the depth. Nothing has
    // changed yet, so chase() goes on with its other choices.
    if (!in_wave(t.x, t.y)) return false;
    m.next_wave = now + span(WAVE_EVERY);
    // The wave also takes the place of the next plain attack.
    m.next_attack = now + span(ATTACK_EVERY);
    face(z, m, t.x, t.y);
    const char* dir = vertical ? (ay < 0 ? "up" : "down") : (ax < 0 ? "left" : "right");
    _presence.to_watchers(z, m.x, m.y,
                          make_frame(Record { { "type", "zone_effect" },
                                              { "kind", "fire_wave" },
                                              { "from_x", m.x },
                                              { "from_y", m.y },
                                              { "dir", dir },
                                              { "depth", cfg.fire_wave_depth },
                                              { "width", cfg.fire_wave_width },
                                              { "element", cfg.attack_element },
                                              { "floor", z.wire_floor() } }));
    // The victims are gathered first and hurt afterwards, so the chunk lists are not being walked
    // while the damage is dealt.
    std::vector<Player*> hit;
    for (int cy = m.cy - 1; cy <= m.cy + 1; ++cy)
        for (int cx = m.cx - 1; cx <= m.cx + 1; ++cx)
            if (const ChunkSlot* s = z.find_slot(cx, cy))
                for (Player* p : s->players)
                    if (in_wave(p->x, p->y) && can_hurt(z, *p, now)) hit.push_back(p);
    for (Player* p : hit)
        _combat.monster_hits(z, m, *p, _w.roll(std::max(0, cfg.damage_min), std::max(0, cfg.damage_max)),
                             now);
    return true;
}

void Monsters::taunt(Player& p, double radius, Seconds duration, TimePoint now) {
    Zone& z = *p.zone;
    // Rounded up so that the square of chunks covers the whole circle: a radius of 2.5 looks 3
    // tiles each way. The exact distance is tested for each monster below.
    const int reach = int(std::ceil(radius));
    const int cx0 = vandor::chunk_of_tile(p.x - reach), cx1 = vandor::chunk_of_tile(p.x + reach);
    const int cy0 = vandor::chunk_of_tile(p.y - reach), cy1 = vandor::chunk_of_tile(p.y + reach);
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx)
            if (ChunkSlot* s = z.find_slot(cx, cy))
                for (Monster* m : s->monsters) {
                    if (distance(m->x, m->y, p.x, p.y) > radius + 1e-9) continue;
                    m->mode = MonsterMode::Chase;
                    m->target = p.id;
                    m->taunted_until = now + span(duration);
                    m->path.clear();
                    // Wakes the monster at the next tick without delaying one already due. A
                    // stunned one wakes too, but think() puts it back to sleep until the stun
                    // ends.
                    m->next_think = std::min(m->next_think, now);
                }
}

} // namespace server::world
