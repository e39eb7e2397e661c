/*
 * Drives a single-line text field through simulated typing, keys and clicks, then reads back its
 * text, caret, selection and signals. Columns and lengths count characters, not UTF-8 bytes, which
 * is why accented letters appear in so many cases. The fixture gives the field focus before a test
 * begins, and typing depends on that focus. The copy and paste cases also go through the
 * clipboard.
 */
#include "engine/ui/clipboard.hpp"
#include "engine/ui/line_edit.hpp"
#include "ui_test_kit.hpp"

using namespace engine;
using ui_test::UiFixture;

namespace {

// The frame comes before the click so that the field is laid out when the click looks for it; the
// click then gives it focus.
struct LineEditTest : UiFixture {
    LineEditTest() {
        field = add<LineEdit>("Usuário");
        field->set_position({ 20, 20 });
        field->set_size({ 300, 32 });
        frame();
        click(centre(field));
    }
    LineEdit* field;
};

TEST_F(LineEditTest, TypingComposedCharacters) {
    std::vector<std::string> changes;
    field->text_changed.connect([&](std::string t) { changes.push_back(t); });
    for (const char* piece : { "a", "ç", "ã", "o" })
        type(piece);
    EXPECT_EQ(field->text(), "ação");
    // Four characters, though the text takes six bytes in UTF-8. One backspace below must remove
    // the whole two-byte "ã".
    EXPECT_EQ(field->caret_column(), 4);
    EXPECT_EQ(changes.back(), "ação");
    EXPECT_EQ(changes.size(), 4u);
    key(SDLK_BACKSPACE);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(field->text(), "aç");
    type("é");
    EXPECT_EQ(field->text(), "açé");
}

TEST_F(LineEditTest, SecretModeDrawsBullets) {
    field->set_secret(true);
    type("senha");
    EXPECT_EQ(field->text(), "senha");
    EXPECT_EQ(field->display_text(), "•••••");
}

TEST_F(LineEditTest, DigitFilterKeepsTheCaret) {
    field->char_filter = [](char32_t c) { return c >= '0' && c <= '9'; };
    int rejected = 0;
    field->text_change_rejected.connect([&](std::string) { ++rejected; });
    type("12");
    key(SDLK_LEFT);
    EXPECT_EQ(field->caret_column(), 1);
    type("x");
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(field->caret_column(), 1) << "a refused character leaves the caret";
    type("3");
    EXPECT_EQ(field->text(), "132");
    EXPECT_EQ(field->caret_column(), 2);
    // A piece is filtered character by character: 4 and 5 go in at the caret, turning "13|2" into
    // "13452", and the caret moves by two.
    type("4a5");
    EXPECT_EQ(field->text(), "13452");
    EXPECT_EQ(field->caret_column(), 4);
    // One signal for "x" and one for "4a5", which is reported although part of it was accepted.
    EXPECT_EQ(rejected, 2);
}

TEST_F(LineEditTest, MaxLengthCountsCharacters) {
    field->set_max_length(3);
    type("ãé");
    // One place is left, so the piece is cut to "ç" rather than refused whole.
    type("çx");
    EXPECT_EQ(field->text(), "ãéç");
}

TEST_F(LineEditTest, SelectAllCopyAndPaste) {
    type("Bob");
    key(SDLK_a, Mod::CTRL);
    EXPECT_EQ(field->selected_text(), "Bob");
    key(SDLK_c, Mod::CTRL);
    EXPECT_EQ(clipboard::text(), "Bob");
    // Moving to the end drops the selection. Without this the paste would replace "Bob" and the
    // text would stay the same.
    key(SDLK_END);
    key(SDLK_v, Mod::CTRL);
    EXPECT_EQ(field->text(), "BobBob");
    key(SDLK_a, Mod::CTRL);
    type("z");
    EXPECT_EQ(field->text(), "z") << "typing replaces the selection";
}

TEST_F(LineEditTest, SecretTextIsNotCopied) {
    // A known value put in first, so an unwanted copy shows up as a change.
    clipboard::set_text("before");
    field->set_secret(true);
    type("segredo");
    key(SDLK_a, Mod::CTRL);
    key(SDLK_c, Mod::CTRL);
    EXPECT_EQ(clipboard::text(), "before");
}

TEST_F(LineEditTest, SubmitAndReleaseFocus) {
    std::string submitted;
    field->text_submitted.connect([&](std::string t) { submitted = t; });
    type("olá");
    // Return submits and keeps the focus; Escape is what releases it.
    key(SDLK_RETURN);
    EXPECT_EQ(submitted, "olá");
    EXPECT_TRUE(field->has_focus());
    key(SDLK_ESCAPE);
    EXPECT_FALSE(field->has_focus());
    type("x");
    EXPECT_EQ(field->text(), "olá") << "without focus, typing goes nowhere";
}

TEST_F(LineEditTest, CaretMovesByCharacterAndClickPlacesIt) {
    type("ãbc");
    key(SDLK_HOME);
    EXPECT_EQ(field->caret_column(), 0);
    key(SDLK_RIGHT);
    EXPECT_EQ(field->caret_column(), 1);
    key(SDLK_DELETE);
    EXPECT_EQ(field->text(), "ãc");
    // Near the left edge the caret goes before the first character. The later click lies far
    // beyond the text and puts it after the last one, column 2 of "ãc".
    click(at(field, { 3, 16 }));
    EXPECT_EQ(field->caret_column(), 0);
    click(at(field, { 290, 16 }));
    EXPECT_EQ(field->caret_column(), 2);
}

} // namespace
