// The two kinds of link that the ownership rules (ownership.h) take and give up without asking
// talloc where anything hangs.
//
// - Rooms: what is made for a holder of many records hangs in a tree of small groups under it
//   (host/ndr/groups.h), in groups that count their children, so that a group a release leaves
//   with space takes the next allocation and the groups stay as many as what they hold needs.
// - Nodes: a reference is held by a node, a small chunk under the holder that holds it. A holder
//   of few records has a node for each link, found among its own children; a holder of many
//   keeps one node a target in a room, counting its links to it, found in a table. Giving a
//   link up frees the node or lowers its count: talloc would search the target's references,
//   which a target shared by thousands of records has as many of.
#pragma once

#include <talloc.h>

#include <cstddef>

namespace kelta {

class Rooms;

// The rooms of `holder`, or null when it does not hold many records.
Rooms* rooms_of(const void* holder);
// Gives `holder` rooms until it is freed. False when out of memory.
bool make_rooms(TALLOC_CTX* holder);
// A room with space for one more child, which it counts; null when out of memory.
void* take_room(Rooms* rooms);
// `n` more children hang in `room` than it counted; one child of `room` has gone.
void add_to_room(void* room, size_t n);
void leave_room(Rooms* rooms, void* room);

// One more count on the node that a holder of many records, with `rooms`, has on `target`;
// false when it has none, or `rooms` is null (a holder of few records takes a node a link).
bool count_on_node(Rooms* rooms, const void* target);
// A new node on `target` under `where`, kept in `rooms` when the holder has them. False when
// out of memory.
bool new_node(Rooms* rooms, void* where, const void* target, const char* tag);
// Whether a holder of many records holds a node on `target`; if so one count of it is given
// up, and the node freed (and its room told) with the last.
bool drop_counted_node(Rooms* rooms, const void* target);
// The node among the children of `holder` that holds `target` itself, `parent` being the
// target's parent; null when there is none.
void* node_holding(const void* holder, const void* parent);
// Whether one of the nodes among the children of `holder` holds `target`, whose parent is
// `parent`; if so that node is freed.
bool drop_node_among(const void* holder, const void* target, const void* parent);

} // namespace kelta
