#include "librpc/gen_ndr/conventions/links.h"

#include "host/ndr/groups.h"

#include <cstdint>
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

struct Node {
    const void* holder;
    const void* target;
    size_t count;
};
struct Key {
    const void* holder;
    const void* target;
    bool operator==(const Key&) const = default;
};
// Addresses share their low bits (alignment) and high bits (one heap), so both are mixed in
// before the table takes the remainder.
struct KeyHash {
    size_t operator()(const Key& k) const {
        uint64_t h = uint64_t(uintptr_t(k.holder)) * 0x9E3779B97F4A7C15u ^ uint64_t(uintptr_t(k.target));
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
        return size_t(h ^ (h >> 31));
    }
};
// Every node, by holder and target. A node leaves the table as it is freed, with its holder
// too.
std::unordered_map<Key, Node*, KeyHash>& nodes() {
    static std::unordered_map<Key, Node*, KeyHash> all;
    return all;
}
int forget_node(Node* n) {
    nodes().erase(Key{n->holder, n->target});
    return 0;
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
    auto& all = nodes();
    auto it = all.find(Key{holder, target});
    if (it == all.end())
        return false;
    ++it->second->count;
    return true;
}

bool new_node(const void* holder, void* where, const void* target, const char* tag) {
    auto* n = static_cast<Node*>(_talloc_zero(where, sizeof(Node), tag));
    if (!n || !_talloc_reference_loc(n, target, tag) || !nodes().emplace(Key{holder, target}, n).second) {
        talloc_free(n);
        return false;
    }
    *n = Node{holder, target, 1};
    talloc_set_destructor(n, forget_node);
    return true;
}

bool drop_node(const void* holder, const void* target) {
    auto& all = nodes();
    auto it = all.find(Key{holder, target});
    if (it == all.end())
        return false;
    Node* n = it->second;
    if (--n->count > 0)
        return true;
    Rooms* rooms = rooms_of(holder);
    void* room = rooms ? talloc_parent(n) : nullptr;
    talloc_free(n);
    leave_room(rooms, room);
    return true;
}

} // namespace kelta
