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

    std::unordered_map<const void*, void*> nodes; // target -> the holder's node on it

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

// A node: the count of the holder's links to its target. Its one child is the reference, or
// the target itself once whatever else owned it has gone.
constexpr char kNodeName[] = "link";
size_t& count(void* node) {
    return *static_cast<size_t*>(node);
}

// The node of a holder of few records on `target`, found among the holder's children: its
// nodes are some of them, each with the reference or the target as its child.
struct NodeSearch {
    const void* target;
    const void* last = nullptr; // the child of the holder last visited
    void* found = nullptr;
};
void note_node(const void* ptr, int depth, int, int, void* data) {
    auto* s = static_cast<NodeSearch*>(data);
    if (depth == 1)
        s->last = ptr;
    else if (depth == 2 && ptr == s->target && !s->found && talloc_get_name(s->last) == kNodeName)
        s->found = const_cast<void*>(s->last);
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

bool count_on_node(const void* holder, const void* target) {
    Rooms* rooms = rooms_of(holder);
    if (!rooms)
        return false; // a holder of few records takes a node for each link
    auto it = rooms->nodes.find(target);
    if (it == rooms->nodes.end())
        return false;
    ++count(it->second);
    return true;
}

bool new_node(const void* holder, void* where, const void* target, const char* tag) {
    void* n = _talloc_zero(where, sizeof(size_t), kNodeName);
    if (!n || !_talloc_reference_loc(n, target, tag)) {
        talloc_free(n);
        return false;
    }
    count(n) = 1;
    Rooms* rooms = rooms_of(holder);
    if (rooms && !rooms->nodes.emplace(target, n).second) {
        talloc_free(n);
        return false;
    }
    return true;
}

bool drop_node(const void* holder, const void* target) {
    Rooms* rooms = rooms_of(holder);
    if (!rooms) {
        NodeSearch search{target};
        talloc_report_depth_cb(holder, 0, 2, note_node, &search);
        talloc_free(search.found);
        return search.found != nullptr;
    }
    auto it = rooms->nodes.find(target);
    if (it == rooms->nodes.end())
        return false;
    void* n = it->second;
    if (--count(n) > 0)
        return true;
    rooms->nodes.erase(it);
    void* room = talloc_parent(n);
    talloc_free(n);
    rooms->leave(room);
    return true;
}

} // namespace kelta
