#pragma once
// A number that changes whenever a node anywhere gains or loses a child, moves among its
// siblings, joins or leaves a group, or is destroyed. What a search of a tree found (the nodes of
// some groups, in tree order) still holds, node for node, while it stays the same.

#include <cstdint>

namespace engine {

uint64_t node_structure_stamp();

} // namespace engine
