// Other players as the server reports them through the world's registry and the game controller's
// calls: spawn with health and skull, moves with their glide, facing and walk frames, marks, buff
// auras from the event bus, chat bubbles, and death with its corpse.
#include "client/scenes/world/entities/aura_node.hpp"
#include "client/scenes/world/entities/dead_body.hpp"
#include "client/scenes/world/entities/nameplate.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "entity_fixture.hpp"
#include "support/entity_probes.hpp"
#include "support/player_probe.hpp"
#include "support/tree_query.hpp"

using namespace vandor;
using namespace entity_test;

namespace {

// Drives remote players the way server reports reach them: a test spawns one into the world from a
// record, changes it through world calls, its own methods or the event bus, lets frames pass, and
// then reads the result from the node or its probes. Time moves only where a test runs frames or
// seconds, so checks right after a call show its immediate effect and checks after frame() show
// the deferred one.
class RemotePlayerNode : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        grass();
    }
    // Looks the player up again by the record's id, so a result other than null also shows that
    // the registry holds it. The world keeps the node: do not use the pointer after a despawn, or
    // after the frame in which the player died.
    RemotePlayer* spawn(Record r) {
        world->spawn_remote_player(r);
        return world->get_remote_player(read_int(r, "id", 0));
    }
    // Finds corpses by node name among the world's entities and leaves out those already queued
    // for deletion, which can remain children until the frame ends.
    std::vector<engine::Sprite2D*> corpses() const {
        return testkit::children<engine::Sprite2D>(world->entities(), [](engine::Sprite2D* c) {
            return c->name() == DEAD_BODY_NODE && !c->is_queued_for_deletion();
        });
    }
};

} // namespace

TEST_F(RemotePlayerNode, ASpawnRecordGivesHealthNameplateAndSkull) {
    RemotePlayer* bia = spawn(Record { { "id", 5 },
                                       { "name", "Bia" },
                                       { "class", "sorcerer" },
                                       { "x", 4 },
                                       { "y", 3 },
                                       { "max_hp", 0 },
                                       { "hp", 50 },
                                       { "skull", 3 } });
    ASSERT_NE(bia, nullptr);
    EXPECT_EQ(bia->max_hp, 100) << "a maximum of 0 keeps the default";
    EXPECT_EQ(bia->current_hp, 50);
    EXPECT_EQ(bia->char_class, "sorcerer");
    // The nameplate: green name with a black outline over the health bar; no mana bar.
    Nameplate* plate = bia->nameplate();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->name_label()->text(), "Bia");
    EXPECT_EQ(plate->name_label()->outline_size(), 5);
    // 50 / 100 = 0.5, which also shows that the bar divides by the default maximum and not by the
    // reported 0.
    EXPECT_NEAR(plate->fill_fraction(), 0.5f, 1e-6f);
    // The bar's colour follows the fraction: this amber at 0.5, green at 0.9 and dark red at 0.2
    // further down.
    EXPECT_EQ(plate->fill()->color(), (engine::Color { 0.75f, 0.55f, 0.0f }));
    EXPECT_EQ(plate->name_label()->color(), Nameplate::GREEN) << "the name never takes the bar's colour";
    // The red skull, 5.4 px high, right of the head.
    engine::Sprite2D* skull = bia->skull_icon();
    ASSERT_NE(skull, nullptr);
    EXPECT_TRUE(skull->visible());
    EXPECT_EQ(skull->region_rect(), (engine::Rect2 { { 1031, 340 }, { 400, 393 } }));
    // The region is 393 px high, so the scale is 5.4 / 393, about 0.01374. The drawn width is then
    // 400 * 0.01374 = 5.496, and the x checked next is 4 plus half of that: 4 + 2.748 = 6.748.
    EXPECT_NEAR(skull->scale().y * 393.0f, 5.4f, 1e-4f);
    EXPECT_NEAR(skull->position().x, 6.748f, 1e-3f);
    EXPECT_NEAR(skull->position().y, -7.2f, 1e-4f);
    // The same sprite pointer is read after each update, so a skull change has to alter the
    // existing node and not put a new one in its place.
    world->update_remote_player_skull(5, 1);
    EXPECT_EQ(skull->region_rect().position, (Vec2 { 95, 340 }));
    world->update_remote_player_skull(5, 0);
    EXPECT_FALSE(skull->visible());
    world->update_remote_player_skull(5, 9);
    EXPECT_FALSE(skull->visible()) << "an id outside 1..4 shows nothing";

    // Health reports raise and lower the bar; an empty maximum keeps the last.
    bia->apply_pvp_hit(90, 0);
    EXPECT_EQ(bia->max_hp, 100);
    EXPECT_NEAR(plate->fill_fraction(), 0.9f, 1e-6f);
    EXPECT_EQ(plate->fill()->color(), Nameplate::GREEN);
    bia->apply_pvp_hit(20, 100);
    EXPECT_EQ(plate->fill()->color(), (engine::Color { 0.75f, 0.0f, 0.0f }));
    EXPECT_EQ(plate->name_label()->color(), Nameplate::GREEN);
}

TEST_F(RemotePlayerNode, MovesGlideFaceAndPlayTheirWalkFrames) {
    RemotePlayer* bia =
        spawn(Record { { "id", 5 }, { "name", "Bia" }, { "class", "knight" }, { "x", 4 }, { "y", 3 } });
    EXPECT_EQ(vandor::RemotePlayerProbe::anim_row(*bia), 2);
    // The sheet has nine columns, so a shown frame is row * 9 + column: row 2 at rest (column 0)
    // is frame 18.
    EXPECT_EQ(bia->shown_frame(), 2 * 9);
    // Four rows serve all directions: the diagonals use the north or south row, and an unknown
    // word ends on the south row.
    struct Case {
        const char* dir;
        int row;
    } facings[] = { { "north", 0 }, { "nw", 0 }, { "ne", 0 }, { "west", 1 },    { "east", 3 },
                    { "south", 2 }, { "sw", 2 }, { "se", 2 }, { "sideways", 2 } };
    for (const Case& c : facings) {
        world->apply_remote_facing(5, c.dir);
        EXPECT_EQ(vandor::RemotePlayerProbe::anim_row(*bia), c.row) << c.dir;
    }

    world->move_remote_player(5, 5, 3, "east");
    EXPECT_EQ(bia->grid_pos, (Vec2i { 5, 3 })) << "the tile is taken when the move starts";
    EXPECT_EQ(vandor::RemotePlayerProbe::anim_row(*bia), 3);
    // The move itself sets the first walking frame, before any time has passed.
    EXPECT_EQ(PlayerProbe::anim_frame(*bia), 1);
    run_seconds(0.07);
    const Vec2 midway = bia->position();
    EXPECT_GT(midway.x, cell_center({ 4, 3 }).x);
    EXPECT_LT(midway.x, cell_center({ 5, 3 }).x);
    // A move during the glide continues from where it is drawn; no direction keeps the facing.
    world->move_remote_player(5, 5, 4, "");
    EXPECT_EQ(vandor::RemotePlayerProbe::anim_row(*bia), 3);
    run_seconds(0.05);
    EXPECT_GT(bia->position().x, midway.x);
    run_seconds(0.1);
    EXPECT_EQ(bia->position(), cell_center({ 5, 4 }));
    // Frames 1 to 8, one each 0.12 s of the timer started by the first move, then frame 0 and
    // rest: the second move set frame 1 again without restarting the timer.
    EXPECT_TRUE(bia->is_walking());
    // Nominal times from the first move: 0.07 + 0.05 + 0.1 = 0.22 s so far, 0.82 s after this step
    // and 1.02 s after the next. Eight frames of 0.12 s end at 0.96 s, between the two checks. Had
    // the second move restarted the timer at 0.07 s, the walk would last until 1.03 s and the
    // later check would fail.
    run_seconds(0.6);
    EXPECT_TRUE(bia->is_walking());
    run_seconds(0.2);
    EXPECT_FALSE(bia->is_walking());
    EXPECT_EQ(PlayerProbe::anim_frame(*bia), 0);

    // A game master is drawn with the game master's sheet cut by its class's layout.
    RemotePlayer* gm = spawn(Record {
        { "id", 6 }, { "name", "GM" }, { "class", "sorcerer" }, { "is_gm", true }, { "dir", "west" } });
    ASSERT_NE(gm->sprite()->texture(), nullptr);
    // Nine columns over 288 px give frames 32 px wide, and four rows over 128 px make them 32 px
    // high.
    EXPECT_EQ(gm->sprite()->texture()->size(), (Vec2 { 288, 128 }));
    EXPECT_EQ(gm->sprite()->hframes(), 9);
    EXPECT_EQ(vandor::RemotePlayerProbe::anim_row(*gm), 1);
    // A class the table lacks: no figure, the nameplate all the same.
    RemotePlayer* odd = spawn(Record { { "id", 8 }, { "name", "X" }, { "class", "bardo" } });
    EXPECT_EQ(odd->sprite()->texture(), nullptr);
    world->move_remote_player(8, 1, 1);
    // Without a sheet there are no frames to play, so a move must not start the walk.
    EXPECT_FALSE(odd->is_walking());
    EXPECT_NE(odd->nameplate(), nullptr);
}

TEST_F(RemotePlayerNode, TargetFollowAndAttackerOutlines) {
    RemotePlayer* bia = spawn(Record { { "id", 5 }, { "name", "Bia" }, { "class", "knight" } });
    EXPECT_FALSE(bia->mark_color());
    bia->set_follow_target(true);
    EXPECT_EQ(bia->mark_color(), RemotePlayer::FOLLOW_MARK);
    bia->set_pvp_target(true);
    EXPECT_EQ(bia->mark_color(), RemotePlayer::PVP_MARK);
    // The flag is read directly because the colour alone can't tell whether the follow mark was
    // cleared or is just covered by the target mark.
    EXPECT_FALSE(vandor::RemotePlayerProbe::follow_targeted(*bia)) << "one of the two at most";
    bia->flash_attacker();
    EXPECT_EQ(bia->mark_color(), RemotePlayer::ATTACKER_MARK);
    // The flash covers the target mark without clearing it: it still shows after 0.35 s and has
    // ended by 0.45 s.
    run_seconds(0.35);
    EXPECT_EQ(bia->mark_color(), RemotePlayer::ATTACKER_MARK);
    run_seconds(0.1);
    EXPECT_EQ(bia->mark_color(), RemotePlayer::PVP_MARK) << "the target outline comes back";
    bia->set_pvp_target(false);
    // No mark at all: the follow mark that the target mark replaced does not return.
    EXPECT_FALSE(bia->mark_color());
}

TEST_F(RemotePlayerNode, BuffAurasFollowTheReportedBuffsOfTheirOwnId) {
    RemotePlayer* bia = spawn(Record { { "id", 5 }, { "name", "Bia" }, { "class", "knight" } });
    auto auras = [&] {
        std::vector<AuraNode*> out;
        for (const auto& c : bia->children())
            if (auto* a = dynamic_cast<AuraNode*>(c.get()); a && !a->is_queued_for_deletion())
                out.push_back(a);
        return out;
    };
    events().buff_applied.emit(6, "damage_boost", 0.5, 10.0);
    // Id 0 stands for the local player in these events, so no remote player may react to it.
    events().buff_applied.emit(0, "shield", 50, 10.0);
    frame();
    EXPECT_TRUE(auras().empty()) << "buffs of others and of the local player";

    events().buff_applied.emit(5, "damage_boost", 0.5, 10.0);
    frame();
    ASSERT_NE(PlayerProbe::berserker_aura(*bia).get(), nullptr);
    EXPECT_EQ(PlayerProbe::berserker_aura(*bia)->z_index(), -1) << "behind the character";
    frame();
    // The pulse: 0.15 + 0.1 sin(2 pi p) over 0.8 s on the application's clock.
    const double p = std::fmod(tree->real_time(), 0.8) / 0.8;
    // Example: at 1.0 s the phase is 0.2 / 0.8 = 0.25, the sine is 1 and the alpha 0.25; over a
    // period it swings between 0.05 and 0.25. The clock must not advance between the frame that
    // sets the alpha and this check.
    EXPECT_NEAR(PlayerProbe::berserker_aura(*bia)->modulate().a, 0.15f + 0.1f * float(std::sin(2 * M_PI * p)),
                1e-4f);
    events().buff_applied.emit(5, "mana_shield", 30, 10.0);
    events().buff_applied.emit(5, "haste", 0.3, 10.0);
    frame();
    EXPECT_EQ(auras().size(), 3u);
    // No countdown: a buff stays until the server's expiry.
    run_seconds(12);
    EXPECT_EQ(auras().size(), 3u);
    events().buff_expired_remote.emit(5, "damage_boost");
    events().buff_expired_remote.emit(6, "haste");
    frame();
    EXPECT_EQ(PlayerProbe::berserker_aura(*bia).get(), nullptr);
    EXPECT_NE(PlayerProbe::haste_aura(*bia).get(), nullptr);
    // Three auras less the expired one: the expiry sent for id 6 must not take the haste of id 5.
    EXPECT_EQ(auras().size(), 2u);
}

TEST_F(RemotePlayerNode, AChatLineShowsABubbleThatANewOneReplaces) {
    RemotePlayer* bia = spawn(Record { { "id", 5 }, { "name", "Bia" }, { "class", "knight" } });
    // As the controller's chat handling calls it for the global channel.
    world->get_remote_player(5)->show_chat_bubble("  Olá a todos!  ", RemotePlayer::GLOBAL_CHAT);
    auto* bubble = dynamic_cast<engine::Label2D*>(PlayerProbe::chat_bubble(*bia).get());
    ASSERT_NE(bubble, nullptr);
    // Blanks around the text are trimmed before it is shown.
    EXPECT_EQ(bubble->text(), "Olá a todos!");
    EXPECT_EQ(bubble->color(), RemotePlayer::GLOBAL_CHAT);
    bia->show_chat_bubble("outra");
    frame();
    // The first label may already be freed here, so only its address is compared; it must not be
    // dereferenced.
    EXPECT_FALSE(PlayerProbe::chat_bubble(*bia).get() == bubble);
    EXPECT_EQ(static_cast<engine::Label2D*>(PlayerProbe::chat_bubble(*bia).get())->color(),
              RemotePlayer::ZONE_CHAT);
    run_seconds(5.1);
    EXPECT_EQ(PlayerProbe::chat_bubble(*bia).get(), nullptr);
}

TEST_F(RemotePlayerNode, AHitToZeroLeavesOneCorpseAndEndsTheCharacterAtTheFramesEnd) {
    RemotePlayer* bia =
        spawn(Record { { "id", 5 }, { "name", "Bia" }, { "class", "sorcerer" }, { "x", 4 }, { "y", 3 } });
    world->move_remote_player(5, 5, 3, "east");
    // Stops in the middle of the glide, so the drawn position differs from the tile centre and the
    // corpse check can tell them apart.
    run_seconds(0.05);
    const Vec2 drawn = bia->position();
    // As the controller hands on pvp_hit for this victim.
    world->get_remote_player(5)->apply_pvp_hit(0, 100);
    // A second fatal hit in the same frame still reaches the dying player, since its removal waits
    // for the frame's end; it must not add another corpse.
    world->get_remote_player(5)->apply_pvp_hit(-5, 100);
    EXPECT_EQ(world->get_remote_player(5), bia) << "readable until the frame ends";
    EXPECT_TRUE(bia->is_in_group("remote_players"));
    ASSERT_EQ(corpses().size(), 1u) << "a character dies once";
    EXPECT_EQ(corpses()[0]->position(), drawn);
    ASSERT_NE(corpses()[0]->texture(), nullptr);
    EXPECT_EQ(corpses()[0]->texture()->path(), dead_body_path("sorcerer"));
    // The corpse is in no group, so a search through "remote_players" can't return it as a player.
    EXPECT_TRUE(corpses()[0]->groups().empty());
    frame();
    EXPECT_EQ(world->get_remote_player(5), nullptr);
    EXPECT_EQ(children_of<RemotePlayer>(world->entities()).size(), 0u);
    // A move for the dead id shows nobody until the server spawns it again.
    world->move_remote_player(5, 6, 3, "");
    frame();
    EXPECT_EQ(children_of<RemotePlayer>(world->entities()).size(), 0u);
    EXPECT_EQ(corpses().size(), 1u);
    spawn(Record { { "id", 5 }, { "name", "Bia" }, { "class", "sorcerer" }, { "x", 1 }, { "y", 1 } });
    // The record has no health, so the new character starts at the default 100; nothing of the
    // death carries over to the reused id.
    EXPECT_EQ(world->get_remote_player(5)->current_hp, 100);
    // player_despawn: gone at once, without a corpse.
    world->despawn_remote_player(5);
    // Checked without a frame in between: unlike a death, a despawn clears the registry at once.
    EXPECT_EQ(world->get_remote_player(5), nullptr);
    EXPECT_EQ(children_of<RemotePlayer>(world->entities()).size(), 0u);
    EXPECT_EQ(corpses().size(), 1u);
}

// Checks no values itself; it composes a picture of a chat bubble, two skulls, a target mark, a
// shield aura and health bars at 70 and 20 of the default 100.
TEST_F(RemotePlayerNode, Screenshot) {
    RemotePlayer* bia = spawn(Record { { "id", 5 },
                                       { "name", "Bia" },
                                       { "class", "sorcerer" },
                                       { "x", 5 },
                                       { "y", 4 },
                                       { "hp", 70 },
                                       { "skull", 3 } });
    bia->show_chat_bubble("Alguém quer formar um grupo?", RemotePlayer::GLOBAL_CHAT);
    RemotePlayer* caio = spawn(Record { { "id", 6 },
                                        { "name", "Caio" },
                                        { "class", "paladin" },
                                        { "x", 8 },
                                        { "y", 4 },
                                        { "hp", 20 },
                                        { "skull", 1 } });
    caio->set_pvp_target(true);
    events().buff_applied.emit(6, "shield", 40, 30.0);
    spawn(Record {
        { "id", 9 }, { "name", "Lia" }, { "class", "knight" }, { "x", 6 }, { "y", 6 }, { "dir", "east" } });
    frames(3);
    // The players stand on columns 5 to 8, so the view is centred slightly to the right of column
    // 6.
    camera_at(cell_center({ 6, 4 }) + Vec2 { 8, 0 });
    shoot("entities_remote_player.png");
}
