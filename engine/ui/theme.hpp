#pragma once
// Theme: named colours, constants, font sizes, font styles and style boxes per control type.
// A control looks an item up in its own overrides, then in the nearest ancestor's theme, then in
// the default theme.

#include "engine/core/math.hpp"
#include "engine/render/font.hpp"
#include "engine/ui/style_box.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Theme {
public:
    template <class T> class Table {
    public:
        void set(std::string_view type, std::string_view name, T value) {
            _items[std::string(type)][std::string(name)] = std::move(value);
        }
        const T* find(std::string_view type, std::string_view name) const {
            auto t = _items.find(type);
            if (t == _items.end()) return nullptr;
            auto i = t->second.find(name);
            return i == t->second.end() ? nullptr : &i->second;
        }

    private:
        std::map<std::string, std::map<std::string, T, std::less<>>, std::less<>> _items;
    };

    void set_color(std::string_view type, std::string_view name, Color c) {
        _colors.set(type, name, c), touch();
    }
    void set_constant(std::string_view type, std::string_view name, int v) {
        _constants.set(type, name, v), touch();
    }
    void set_font_size(std::string_view type, std::string_view name, int v) {
        _font_sizes.set(type, name, v), touch();
    }
    void set_font_style(std::string_view type, std::string_view name, FontStyle s) {
        _fonts.set(type, name, s), touch();
    }
    void set_stylebox(std::string_view type, std::string_view name, StyleBoxRef s) {
        _styles.set(type, name, std::move(s));
        touch();
    }

    // Bumped by every change to any theme or override; controls keep their look-ups until it moves.
    static uint64_t generation() { return _generation; }
    static void touch() { ++_generation; }

    const Color* color(std::string_view type, std::string_view name) const {
        return _colors.find(type, name);
    }
    const int* constant(std::string_view type, std::string_view name) const {
        return _constants.find(type, name);
    }
    const int* font_size(std::string_view type, std::string_view name) const {
        return _font_sizes.find(type, name);
    }
    const FontStyle* font_style(std::string_view type, std::string_view name) const {
        return _fonts.find(type, name);
    }
    const StyleBox* stylebox(std::string_view type, std::string_view name) const {
        auto* s = _styles.find(type, name);
        return s ? s->get() : nullptr;
    }

    int default_font_size() const { return _default_font_size; }
    void set_default_font_size(int s) { _default_font_size = s; }

    // The built-in look: dark translucent panels, light text, gold focus and accents.
    static Theme& default_theme();
    static std::shared_ptr<Theme> make_default();

private:
    Table<Color> _colors;
    Table<int> _constants;
    Table<int> _font_sizes;
    Table<FontStyle> _fonts;
    Table<StyleBoxRef> _styles;
    int _default_font_size { 14 };
    static inline uint64_t _generation { 1 };
};

using ThemeRef = std::shared_ptr<Theme>;

} // namespace engine
