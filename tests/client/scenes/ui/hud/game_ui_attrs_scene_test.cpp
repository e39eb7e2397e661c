// The attributes window (its record, skill blocks, capacity, equipment section and the bounds on
// what the server sends), the spell book, and the level-up banners.
#include "client/scenes/ui/windows/attrs_window.hpp"
#include "client/scenes/ui/windows/spell_book_window.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "game_ui_fixture.hpp"
#include "support/hud_probes.hpp"

#include <limits>
#include <memory>

using namespace game_ui_test;
using vandor::AttrsWindow;
using vandor::events;

namespace {

// Checks the attributes window, the spell book and the level-up banners inside the game's
// interface by emitting player events and reading the resulting labels. Input goes through
// events(): some values travel as signal arguments, others, such as equip_stats, are stored first
// and then announced by a signal. Windows are looked up by name among the interface's live
// children, and the same call or key that opens one also closes it, so the order of calls matters.
// Pointers to a window or its labels are good only until it closes.
class AttrsScene : public GameUIScene {
protected:
    AttrsWindow* open_attrs() {
        // The opener is a toggle, so it is called only when no window is open; otherwise this
        // helper would close the window it should return.
        if (!ui->live_child("AttrsWindow")) vandor::GameUIProbe::open_attrs(*ui);
        frame();
        return dynamic_cast<AttrsWindow*>(ui->live_child("AttrsWindow"));
    }
    // The equipment section's stat lines as "name = value".
    std::vector<std::string> stats(AttrsWindow* w) {
        std::vector<std::string> out;
        for (auto& row : w->equip_box()->children()) {
            auto labels = all<engine::Label>(row.get());
            // A row is either a pair of name and value, a container with a single label, or itself
            // a label, such as a heading. Rows of another shape are left out, and leading blanks
            // are kept in the text.
            if (labels.size() == 2)
                out.push_back(labels[0]->text() + " = " + labels[1]->text());
            else if (labels.size() == 1)
                out.push_back(labels[0]->text());
            else if (auto* l = dynamic_cast<engine::Label*>(row.get()))
                out.push_back(l->text());
        }
        return out;
    }
    static void skills(int weapon, int shielding, int magic, int distance) {
        events().player_skills_changed.emit(weapon, shielding, magic, distance);
    }
};

TEST_F(AttrsScene, SkillBlocksFollowTheSkillRule) {
    struct Case {
        int64_t counter;
        std::string level, detail;
    };
    // Level n begins at 50 * n * n: 0, 50, 200, 450. A counter of 75 is thus level 1 with 25 of
    // the 150 points up to 200, and 25 / 150 rounds to 17%. At 449, 249 / 250 is 99.6%, which
    // shows as 100% although the level is not yet reached.
    for (const Case& c :
         { Case { 0, "Nível 0", "  0 / 50 XP  (0%)" }, Case { 75, "Nível 1", "  25 / 150 XP  (17%)" },
           Case { 449, "Nível 2", "  249 / 250 XP  (100%)" },
           Case { 450, "Nível 3", "  0 / 350 XP  (0%)" } }) {
        // Sent while the window is closed, so opening it has to pick up the latest counter.
        skills(int(c.counter), 0, 0, 0);
        AttrsWindow* w = open_attrs();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->find_child_as<engine::Label>("SkillLevel_weapon", true)->text(), c.level) << c.counter;
        EXPECT_EQ(w->find_child_as<engine::Label>("SkillDetail_weapon", true)->text(), c.detail) << c.counter;
        vandor::GameUIProbe::open_attrs(*ui); // closes it
        frame();
        EXPECT_EQ(ui->live_child("AttrsWindow"), nullptr);
    }
    // The largest counter must yield a line without trouble in the arithmetic; only its two
    // leading blanks are compared.
    EXPECT_EQ(AttrsWindow::skill_detail(std::numeric_limits<int64_t>::max()).substr(0, 2), "  ");
}

TEST_F(AttrsScene, OpenWindowFollowsSkillsAndCapacityButNotXpOrGold) {
    events().player_class_changed.emit("knight", 6);
    events().player_xp_changed.emit(40, 500);
    events().player_gold_changed.emit(77);
    events().inventory_weight = 85;
    events().inventory_capacity = 100;
    AttrsWindow* w = open_attrs();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->find_child_as<engine::Label>("ClassLabel", true)->text(), "Gladiadora");
    EXPECT_NE(label("Nivel: 6", w), nullptr);
    EXPECT_EQ(w->find_child_as<engine::Label>("XpLabel", true)->text(), "XP: 40/500");
    auto* cap = w->find_child_as<engine::Label>("CapacityLabel", true);
    EXPECT_EQ(cap->text(), "Capacidade: 85 / 100");
    // Amber at 85 of 100; once the weight reaches the capacity, the same label turns red.
    EXPECT_EQ(cap->theme_color("font_color"), (engine::Color { 1.0f, 0.85f, 0.4f }));
    // The stored field and the signal's arguments carry the same weight, so the outcome does not
    // depend on which of them the window reads.
    events().inventory_weight = 100;
    events().inventory_weight_changed.emit(100, 100);
    EXPECT_EQ(cap->theme_color("font_color"), (engine::Color { 1.0f, 0.4f, 0.4f }));
    // With a capacity of 0 the label shows the weight alone, without a slash and a limit.
    events().inventory_capacity = 0;
    events().inventory_weight_changed.emit(100, 0);
    EXPECT_EQ(cap->text(), "Capacidade: 100");
    // Experience and gold wait for the next opening; skills show at once.
    events().player_xp_changed.emit(90, 500);
    events().player_gold_changed.emit(5);
    skills(75, 0, 0, 0);
    EXPECT_EQ(w->find_child_as<engine::Label>("XpLabel", true)->text(), "XP: 40/500");
    EXPECT_EQ(w->find_child_as<engine::Label>("GoldLabel", true)->text(), "Gold: 77");
    EXPECT_EQ(w->find_child_as<engine::Label>("SkillLevel_weapon", true)->text(), "Nível 1");
    // Primary skills in their colour, the others grey.
    EXPECT_EQ(w->find_child_as<engine::Label>("SkillLevel_weapon", true)->theme_color("font_color"),
              (engine::Color { 0.85f, 0.65f, 0.2f }));
    EXPECT_EQ(w->find_child_as<engine::Label>("SkillLevel_magic", true)->theme_color("font_color"),
              (engine::Color { 0.55f, 0.55f, 0.55f }));
}

TEST_F(AttrsScene, EquipmentSectionExamples) {
    events().player_class_changed.emit("knight", 6);
    AttrsWindow* w = open_attrs();
    EXPECT_EQ(stats(w), std::vector<std::string> { "Aguardando dados do servidor…" });
    // A block of 10 with shielding level 2; a weapon of 7 with weapon level 3.
    skills(450, 200, 0, 0);
    // Counters of 450 and 200 are weapon level 3 and shielding level 2. Shielding adds 5% per
    // level, so a block of 10 becomes 11. Damage is 18 + 7 + 3 = 28, and the further 3% adds less
    // than one point, which is cut off.
    events().equip_stats = Record { { "block_base", 10 },
                                    { "weapon_dmg", 7 },
                                    { "resists", Record { { "water", 5 }, { "fire", 10 }, { "ice", 0 } } } };
    events().equip_stats_changed.emit();
    // Fire is listed before water although the record names water first, and the ice resist of 0
    // gets no line.
    EXPECT_EQ(stats(w), (std::vector<std::string> {
                            "Defesa", "  Bloqueio = 11  (base 10 +10% pelo escudo nv 2)", "Ataque",
                            "  Dano = 28  (base 18 + arma 7, +3 flat e +3% pela combate nv 3)",
                            "Resistências", "  🔥 Fogo = 10%", "  💧 Água = 5%" }));
    // A counter of 40 is short of the 50 needed for level 1, so the bonus goes, and the bracketed
    // explanation with it.
    skills(450, 40, 0, 0);
    EXPECT_EQ(stats(w)[1], "  Bloqueio = 10") << "a skill gain redraws the section at once";
    // A level-up while open redraws with the new level.
    events().player_level_up.emit(7);
    // The new level raises the base from 18 to 20: 20 + 7 + 3 = 30, and the 3% again adds less
    // than one.
    EXPECT_EQ(stats(w)[3], "  Dano = 30  (base 20 + arma 7, +3 flat e +3% pela combate nv 3)");
}

TEST_F(AttrsScene, MagicClassAndPassives) {
    events().player_class_changed.emit("sorcerer", 1);
    // A counter of 200 is magic level 2, which adds 10% to spells but nothing to the basic attack
    // of 6. Armour of 0 gives no line, so the defence heading is absent too.
    skills(0, 0, 200, 0);
    events().equip_stats =
        Record { { "armor", 0 }, { "hp_bonus", 12 }, { "mp_regen", 2 }, { "crit_bonus", 4 } };
    AttrsWindow* w = open_attrs();
    EXPECT_EQ(stats(w),
              (std::vector<std::string> { "Ataque", "  Dano = 6  (base 6 — auto não escala)",
                                          "  Magias = +10% pela magia nv 2", "  Chance crítico = +4%",
                                          "Bônus passivos", "  HP máximo = +12", "  Regen MP = +2/s" }));
    // A record that has arrived but yields no line gives "Sem equipamento", unlike the waiting
    // text shown before there is a record.
    events().equip_stats = Record { { "armor", 0 } };
    events().player_class_changed.emit("bardo", 1);
    events().equip_stats_changed.emit();
    EXPECT_EQ(stats(w), std::vector<std::string> { "Sem equipamento" })
        << "an unknown class has no base damage";
}

TEST_F(AttrsScene, HugeAndMalformedFiguresNeitherFloodNorOverflow) {
    // The base grows by two points per level, as 18 and 20 above show, so at this level it is
    // about 4 billion, more than a 32-bit int holds.
    events().player_class_changed.emit("knight", 2'000'000'000);
    skills(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 0, 0);
    Record resists = Record::object();
    // Unknown resist names whose values alternate between text and numbers, far more than the
    // window may list: this tries both the limit on lines and the reading of a value that is not a
    // number.
    for (int i = 0; i < 5000; ++i)
        resists["k" + std::to_string(100000 + i)] = i % 2 ? Record(i) : Record("x");
    events().equip_stats = Record { { "block_base", std::numeric_limits<int64_t>::max() },
                                    { "weapon_dmg", std::numeric_limits<int64_t>::max() },
                                    { "damage_bonus", 1e300 },
                                    { "resists", resists } };
    AttrsWindow* w = open_attrs();
    const auto lines = stats(w);
    size_t resist_lines = 0;
    // An unknown resist is shown under its own key with a capital first letter, so these lines
    // begin with two blanks and "K".
    for (const std::string& l : lines)
        if (l.find("%") != std::string::npos && l.rfind("  K", 0) == 0) ++resist_lines;
    EXPECT_LE(resist_lines, AttrsWindow::MAX_RESISTS);
    EXPECT_GT(resist_lines, 0u);
    // The base is already the largest int64 value, so the shield bonus cannot raise it and the
    // total shows the same number.
    const std::string block = "  Bloqueio = 9223372036854775807  (base 9223372036854775807 +";
    EXPECT_EQ(lines[1].substr(0, block.size()), block) << "saturated, not wrapped";
    bool damage_positive = false;
    // The prefix is nine characters long, so the tenth is where a minus sign would stand if the
    // sum had wrapped to a negative number. Without a damage line the flag stays false and the
    // test fails.
    for (const std::string& l : lines)
        if (l.rfind("  Dano = ", 0) == 0) damage_positive = l.substr(9, 1) != "-";
    EXPECT_TRUE(damage_positive);
}

TEST_F(AttrsScene, ClosingByAnyWayLeavesNothingBehind) {
    // Each closer looks the window up when it is called, because every round opens a new one.
    const std::vector<std::function<void()>> closers {
        [&] { key(SDLK_ESCAPE); },                            // the layer's stack
        [&] { ui->live_child("AttrsWindow")->queue_free(); }, // a closing node's way
        [&] { dynamic_cast<engine::Window*>(ui->live_child("AttrsWindow"))->request_close(); }, // its button
        [&] { vandor::GameUIProbe::open_attrs(*ui); }, // the opener again
    };
    for (size_t i = 0; i < closers.size(); ++i) {
        // Counted before the window opens, so that the same count after closing shows that its own
        // skill handlers are gone, while those connected by others remain.
        const size_t skill_handlers = events().player_skills_changed.connection_count();
        AttrsWindow* w = open_attrs();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->kept_skill_widgets(), 4u);
        // Taken while the window lives: once it is freed it is not to be read.
        const std::weak_ptr<void> life = w->life_token();
        closers[i]();
        frame();
        EXPECT_EQ(ui->live_child("AttrsWindow"), nullptr) << i;
        // Later gains touch nothing freed (the sanitizer build would catch a stale widget).
        skills(1000, 1000, 1000, 1000);
        events().equip_stats_changed.emit();
        events().inventory_weight_changed.emit(1, 2);
        EXPECT_TRUE(life.expired()) << i << ": the window and every handler bound to it are gone";
        EXPECT_EQ(events().player_skills_changed.connection_count(), skill_handlers) << i;
    }
}

// --- the spell book and the level-up banner ---

class SpellBookScene : public GameUIScene {
protected:
    // Set in the constructor, which runs before SetUp, so that the test starts with no class known
    // and the first key press only logs a message.
    SpellBookScene() { announce_class = false; }
    vandor::SpellBookWindow* book() const {
        return dynamic_cast<vandor::SpellBookWindow*>(ui->live_child("SpellBookWindow"));
    }
    // The name label lies two levels below the row, which also holds the level, cost and
    // description labels. Null when no spell in the book has that name.
    engine::Control* row_of(const std::string& name) {
        for (auto* l : all<engine::Label>(book()))
            if (l->name() == "SpellName" && l->text() == name) return l->parent_control()->parent_control();
        return nullptr;
    }
};

TEST_F(SpellBookScene, LockedSpellsAreDimmedUntilTheirLevel) {
    key(SDLK_k);
    EXPECT_EQ(book(), nullptr);
    EXPECT_EQ(log.back(), "Classe não carregada ainda.");
    // One level short of the 10 that "Cura Vital" needs, to show its row still locked.
    events().player_class_changed.emit("knight", 9);
    key(SDLK_k);
    ASSERT_NE(book(), nullptr);
    EXPECT_EQ(book()->title(), "Grimório");
    EXPECT_EQ(book()->size(), (engine::Vec2 { 460, 420 }));
    EXPECT_EQ(book()->find_child_as<engine::Label>("BookHeader", true)->text(), "Gladiadora — Nível 9");
    engine::Control* cura = row_of("Cura Vital");
    ASSERT_NE(cura, nullptr);
    EXPECT_EQ(cura->find_child_as<engine::Label>("NeededLevel", true)->text(), "Nv10");
    EXPECT_EQ(cura->find_child_as<engine::Label>("NeededLevel", true)->theme_color("font_color"),
              (engine::Color { 0.65f, 0.25f, 0.25f }));
    EXPECT_EQ(cura->find_child_as<engine::Label>("SpellText", true)->text(), "Desbloqueada no nível 10");
    EXPECT_NE(label("20 mp", cura), nullptr);
    EXPECT_NE(label("  6.0s", cura), nullptr);
    // A level gained while open changes nothing until the book opens again.
    events().player_class_changed.emit("knight", 10);
    EXPECT_EQ(cura->find_child_as<engine::Label>("SpellText", true)->text(), "Desbloqueada no nível 10");
    key(SDLK_k);
    frame();
    EXPECT_EQ(book(), nullptr) << "the key toggles";
    key(SDLK_k);
    // The old pointer belonged to the book that was closed, so the row is looked up again in the
    // new one.
    cura = row_of("Cura Vital");
    EXPECT_EQ(cura->find_child_as<engine::Label>("NeededLevel", true)->theme_color("font_color"),
              (engine::Color { 0.4f, 0.85f, 0.4f }));
    EXPECT_NE(cura->find_child_as<engine::Label>("SpellText", true)->text(), "Desbloqueada no nível 10");
    EXPECT_EQ(all<engine::Label>(book()).size(), 1u + 11u * 5u) << "header, five labels per spell";
}

TEST_F(SpellBookScene, BannersRiseFadeAndAtMostFiveLive) {
    events().player_level_up.emit(2);
    auto banners = ui->level_up_banners();
    ASSERT_EQ(banners.size(), 1u);
    engine::Label* b = banners[0];
    EXPECT_EQ(b->text(), "Level Up!\nNível 2");
    frame();
    // Read after a first frame, as the starting point for the rise measured below.
    const float top = b->global_rect().position.y;
    const float centre_x = b->global_rect().center().x;
    EXPECT_NEAR(centre_x, 400, 1);
    // Sixty frames are one second: half of the 2.0 s rise, so 30 of its 60 px. The fade began at
    // 0.8 s and also takes 2.0 s, so 0.2 / 2.0 of it is done and the opacity is about 0.9.
    frame(60);
    EXPECT_NEAR(b->global_rect().position.y, top - 30, 1.5) << "60 px over 2.0 s";
    EXPECT_NEAR(b->modulate().a, 1 - 0.2 / 2.0, 0.03) << "fading since 0.8 s";
    // Brings the total to about 3 s, past the 2.8 s at which the fade ends.
    frame(60 * 2);
    EXPECT_TRUE(ui->level_up_banners().empty()) << "freed after 2.8 s";
    // Thousands of levels at once: five banners, the newest ones.
    for (int level = 3; level < 3003; ++level)
        events().player_level_up.emit(level);
    // The 3000 signals came without a frame between them, so the limit has to hold at each one.
    // What remains is levels 2998 to 3002, oldest first.
    banners = ui->level_up_banners();
    ASSERT_EQ(banners.size(), 5u);
    EXPECT_EQ(banners.front()->text(), "Level Up!\nNível 2998");
    EXPECT_EQ(banners.back()->text(), "Level Up!\nNível 3002");
    frame();
    // Counts the interface's real children after a frame, so the dropped banners must have left
    // the tree as well as the list returned by level_up_banners().
    size_t labels = 0;
    for (auto& c : ui->children())
        labels += c->name() == "LevelUpBanner";
    EXPECT_EQ(labels, 5u);
}

} // namespace
