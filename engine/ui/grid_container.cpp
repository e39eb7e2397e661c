/*
 * Places children in rows of a fixed column count, where a column is as wide as its widest minimum
 * and a row as tall as its tallest. measure() gathers these sizes and the expand flags;
 * get_minimum_size() sums them with the gaps, while arrange() first shares out spare room and then
 * positions the children by index.
 */
#include "engine/ui/grid_container.hpp"

#include <vector>

namespace engine {

struct GridContainer::Metrics {
    std::vector<float> col_min, row_min;
    std::vector<bool> col_expand, row_expand;
};

GridContainer::Metrics GridContainer::measure() const {
    Metrics m;
    auto kids = layout_children_list();
    const size_t cols = size_t(_columns);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows, and no children give 0.
    const size_t rows = (kids.size() + cols - 1) / cols;
    // With fewer children than columns, the unused columns add neither width nor gaps.
    m.col_min.assign(std::min(cols, kids.size()), 0);
    m.col_expand.assign(m.col_min.size(), false);
    m.row_min.assign(rows, 0);
    m.row_expand.assign(rows, false);
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t c = i % cols, r = i / cols;
        Vec2 mn = kids[i]->combined_minimum_size();
        m.col_min[c] = std::max(m.col_min[c], mn.x);
        m.row_min[r] = std::max(m.row_min[r], mn.y);
        if (kids[i]->h_size_flags() & SizeFlags::EXPAND) m.col_expand[c] = true;
        if (kids[i]->v_size_flags() & SizeFlags::EXPAND) m.row_expand[r] = true;
    }
    return m;
}

Vec2 GridContainer::get_minimum_size() const {
    Metrics m = measure();
    float w = 0, h = 0;
    for (float v : m.col_min)
        w += v;
    for (float v : m.row_min)
        h += v;
    // The check matters because size() - 1 is unsigned and would wrap on an empty list.
    if (!m.col_min.empty()) w += float(theme_constant("h_separation")) * float(m.col_min.size() - 1);
    if (!m.row_min.empty()) h += float(theme_constant("v_separation")) * float(m.row_min.size() - 1);
    return { w, h };
}

void GridContainer::arrange() {
    Metrics m = measure();
    const float hs = float(theme_constant("h_separation")), vs = float(theme_constant("v_separation"));
    // Sizes 40 and 60, both expanding, with 160 available gain (160 - 100) / 2 = 30 each. Without
    // spare room they keep their minimums.
    auto spread = [](std::vector<float>& sizes, const std::vector<bool>& expand, float avail) {
        float used = 0;
        int n = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            used += sizes[i];
            if (expand[i]) ++n;
        }
        if (n == 0 || avail <= used) return;
        float each = (avail - used) / float(n);
        for (size_t i = 0; i < sizes.size(); ++i)
            if (expand[i]) sizes[i] += each;
    };
    if (m.col_min.empty()) return;
    spread(m.col_min, m.col_expand, size().x - hs * float(m.col_min.size() - 1));
    spread(m.row_min, m.row_expand, size().y - vs * float(m.row_min.empty() ? 0 : m.row_min.size() - 1));
    auto kids = layout_children_list();
    const size_t cols = size_t(_columns);
    float y = 0;
    for (size_t r = 0; r < m.row_min.size(); ++r) {
        float x = 0;
        for (size_t c = 0; c < m.col_min.size(); ++c) {
            size_t i = r * cols + c;
            if (i >= kids.size()) break;
            fit_child_in_rect(kids[i], { x, y, m.col_min[c], m.row_min[r] });
            x += m.col_min[c] + hs;
        }
        y += m.row_min[r] + vs;
    }
}

} // namespace engine
