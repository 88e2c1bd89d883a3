#include "librpc/gen_ndr/conventions/links.h"

#include "host/ndr/groups.h"

#include <new>
#include <unordered_map>
#include <vector>

namespace kelta {

class Rooms {
  public:
    explicit Rooms(void* holder) : tree_(holder, make_room, nullptr) {}

    void* take() {
        if (!current_ || count(current_) >= kGroupWidth) {
            current_ = nullptr;
            while (!spare_.empty() && !current_) {
                void* room = spare_.back();
                spare_.pop_back();
                if (count(room) < kGroupWidth)
                    current_ = room;
            }
            if (!current_)
                current_ = tree_.add();
            if (!current_)
                return nullptr;
        }
        ++count(current_);
        return current_;
    }
    void leave(void* room) {
        if (!is_room(room) || count(room) == 0)
            return;
        if (--count(room) == kGroupWidth - 1 && room != current_)
            spare_.push_back(room);
    }

    static size_t& count(void* room) { return *static_cast<size_t*>(room); }
    static bool is_room(const void* p) {
        return p && talloc_get_name(p) == kGroupName && talloc_get_size(p) == sizeof(size_t);
    }

    struct Counted {
        void* node;
        size_t links;
    };
    std::unordered_map<const void*, Counted> nodes; // target -> the holder's node on it

  private:
    static void* make_room(void* parent, void*) { return _talloc_zero(parent, sizeof(size_t), kGroupName); }

    GroupTree tree_;
    void* current_ = nullptr;  // the room that takes the next child
    std::vector<void*> spare_; // rooms that a release left with space
};

namespace {

// The holders of many records and their rooms. An entry goes with its holder: a chunk under
// it whose destructor drops it.
std::unordered_map<const void*, Rooms*>& holders() {
    static std::unordered_map<const void*, Rooms*> all;
    return all;
}
struct HolderEntry {
    const void* holder;
    Rooms* rooms;
};
int forget_holder(HolderEntry* e) {
    holders().erase(e->holder);
    delete e->rooms;
    return 0;
}

// A node: a chunk whose one child is the reference on its target, or the target itself once
// whatever else owned it has gone. It is a pool with room for the reference, so that a link
// costs one allocation: a chunk header of twelve words as talloc rounds it and the
// reference's four.
constexpr char kNodeName[] = "link";
constexpr size_t kNodePool = 16 * sizeof(void*);

// The node of a holder of few records on `target`, found among the holder's children: its
// nodes are some of them, each with the reference on its target as its one child.
struct NodeSearch {
    const void* target;
    void* found = nullptr;
};
void note_reference_to(const void* ptr, int depth, int, int is_ref, void* data) {
    auto* s = static_cast<NodeSearch*>(data);
    if (depth == 1 && is_ref && ptr == s->target)
        s->found = s; // marks the node just searched
}
void note_node(const void* ptr, int depth, int, int is_ref, void* data) {
    auto* s = static_cast<NodeSearch*>(data);
    if (depth != 1 || is_ref || s->found || talloc_get_name(ptr) != kNodeName)
        return;
    talloc_report_depth_cb(ptr, 0, 1, note_reference_to, s);
    if (s->found)
        s->found = const_cast<void*>(ptr);
}

} // namespace

Rooms* rooms_of(const void* holder) {
    auto& all = holders();
    if (all.empty())
        return nullptr;
    auto it = all.find(holder);
    return it == all.end() ? nullptr : it->second;
}

bool make_rooms(TALLOC_CTX* holder) {
    if (rooms_of(holder))
        return true;
    auto* e = static_cast<HolderEntry*>(talloc_named_const(holder, sizeof(HolderEntry), "rooms"));
    if (!e)
        return false;
    e->holder = holder;
    e->rooms = new (std::nothrow) Rooms(holder);
    if (!e->rooms || !holders().emplace(holder, e->rooms).second) {
        delete e->rooms;
        talloc_free(e);
        return false;
    }
    talloc_set_destructor(e, forget_holder);
    return true;
}

void* take_room(Rooms* rooms) {
    return rooms->take();
}

void add_to_room(void* room, size_t n) {
    if (Rooms::is_room(room))
        Rooms::count(room) += n;
}

void leave_room(Rooms* rooms, void* room) {
    if (rooms)
        rooms->leave(room);
}

bool count_on_node(Rooms* rooms, const void* target) {
    if (!rooms)
        return false;
    auto it = rooms->nodes.find(target);
    if (it == rooms->nodes.end())
        return false;
    ++it->second.links;
    return true;
}

bool new_node(Rooms* rooms, void* where, const void* target, const char* tag) {
    void* n = talloc_pool(where, kNodePool);
    if (n)
        talloc_set_name_const(n, kNodeName);
    if (!n || !_talloc_reference_loc(n, target, tag)) {
        talloc_free(n);
        return false;
    }
    if (rooms && !rooms->nodes.emplace(target, Rooms::Counted{n, 1}).second) {
        talloc_free(n);
        return false;
    }
    return true;
}

bool drop_counted_node(Rooms* rooms, const void* target) {
    auto it = rooms->nodes.find(target);
    if (it == rooms->nodes.end())
        return false;
    void* n = it->second.node;
    if (--it->second.links > 0)
        return true;
    rooms->nodes.erase(it);
    void* room = talloc_parent(n);
    talloc_free(n);
    rooms->leave(room);
    return true;
}

void* node_holding(const void* holder, const void* parent) {
    return parent && talloc_get_name(parent) == kNodeName && talloc_parent(parent) == holder
               ? const_cast<void*>(parent)
               : nullptr;
}

bool drop_node_among(const void* holder, const void* target, const void* parent) {
    // A node holds the target itself once whatever else owned it has gone.
    void* n = node_holding(holder, parent);
    if (!n) {
        NodeSearch search{target};
        talloc_report_depth_cb(holder, 0, 1, note_node, &search);
        n = search.found;
    }
    talloc_free(n);
    return n != nullptr;
}

} // namespace kelta
