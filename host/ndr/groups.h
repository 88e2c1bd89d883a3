// Groups: small talloc contexts that many allocations of one holder hang under. talloc finds
// a chunk's parent by walking its siblings back to the first, and releasing or checking a
// link asks for parents; so no context may get more than a few dozen children if that is to
// cost the same however many items a list holds.
#pragma once

#include <cstddef>
#include <vector>

namespace kelta {

inline constexpr size_t kGroupWidth = 16;
// The name of every group, compared by address: what hangs under a context of this name is
// held by the holder above the groups.
inline constexpr char kGroupName[] = "links";

// A tree of groups under one holder: new groups hang under groups of kGroupWidth each, those
// under the holder until it has kGroupWidth of them, then under groups of their own, and so on
// up.
class GroupTree {
  public:
    // A new group under `parent`, named kGroupName; null when none could be made.
    using Make = void* (*)(void* parent, void* arg);
    GroupTree(void* holder, Make make, void* arg) : holder_(holder), make_(make), arg_(arg) {}
    // A new group in the tree, to take children of its own; null when a group could not be made.
    void* add() {
        void* parent = room(0);
        return parent ? make_(parent, arg_) : nullptr;
    }

  private:
    struct Level {
        void* group = nullptr;   // the group that takes the next child at this level
        size_t children = 0;     // how many it has taken
        size_t under_holder = 0; // groups of this level hung straight under the holder
    };
    // A group at `level` with room for one more child, which it counts.
    void* room(size_t level);

    void* holder_;
    Make make_;
    void* arg_;
    std::vector<Level> levels_; // 0: the groups that take children; 1: groups of those; ...
};

} // namespace kelta
