#include "host/ndr/groups.h"

namespace kelta {

// The top level's groups hang under the holder until it has kGroupWidth of them; then a level
// above starts, whose groups take the next ones.
void* GroupTree::room(size_t level) {
    if (level == levels_.size())
        levels_.emplace_back();
    Level& at = levels_[level];
    if (!at.group || at.children == kGroupWidth) {
        void* parent;
        if (level + 1 == levels_.size() && at.under_holder < kGroupWidth) {
            parent = holder_;
            ++levels_[level].under_holder;
        } else {
            parent = room(level + 1);
        }
        void* group = parent ? make_(parent, arg_) : nullptr;
        if (!group)
            return nullptr;
        levels_[level].group = group;
        levels_[level].children = 0;
    }
    ++levels_[level].children;
    return levels_[level].group;
}

} // namespace kelta
