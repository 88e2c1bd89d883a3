// Hand-written wire forms of the Netlogon types and members that depart from the rules.
#include <cstring>

#include "host/ndr/walk.h"
#include "librpc/gen_ndr/records/changelog.h"
#include "librpc/gen_ndr/records/domain_info.h"
#include "librpc/gen_ndr/records/op_replication.h"
#include "librpc/gen_ndr/records/validation.h"

namespace kelta::ndr {
namespace {

template <class T> T load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void store(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// ---- counted strings in disguise -------------------------------------------------------------
// netr_trust_extension_container and netr_OsVersionContainer are a length, a size and a
// pointer to a varying array whose three words (maximum, offset, count) are the target's own
// first members. Their numbers are fixed by the target's size, whatever the record holds:
// the container's length and size in bytes (0 for a null pointer), the target's in units.

struct Disguise {
    uint32_t bytes; // the container's length and size
    uint32_t units; // the target's length and size
};
constexpr Disguise kTrustExtension{16, 8};
constexpr Disguise kOsVersion{284, 142};

// The target: length, dummy, size as words, then its last member as the rows say.
int push_disguised(ndr_push* ndr, const Type* t, const uint8_t* rec, unsigned phases, const Disguise& d) {
    if (phases & SCALARS) {
        NDR_CHECK(push_word(ndr, d.units));
        NDR_CHECK(push_word(ndr, 0));
        NDR_CHECK(push_word(ndr, d.units));
    }
    return push_member(ndr, t, t->members[3], rec, phases);
}

int pull_disguised(ndr_pull* ndr, const Type* t, uint8_t* rec, void* holder, unsigned phases,
                   const Disguise& d) {
    if (phases & SCALARS) {
        uint32_t v[3];
        for (uint32_t& x : v)
            NDR_CHECK(pull_count(ndr, &x));
        if (v[0] != d.units || v[1] != 0 || v[2] != d.units)
            return PULL_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: %u, %u, %u where %u, 0, %u belong", t->name, v[0],
                            v[1], v[2], d.units, d.units);
        for (int i = 0; i < 3; i++)
            store_int(t->members[i].kind, rec + t->members[i].offset, v[i]);
    }
    return pull_member(ndr, t, t->members[3], rec, holder, phases);
}

// The container: length and size from the pointer alone, then the pointer.
int push_container(ndr_push* ndr, const Type* t, const uint8_t* rec, unsigned phases, const Disguise& d) {
    const Member& ptr = t->members[2];
    uint32_t n = load<const void*>(rec + ptr.offset) ? d.bytes : 0;
    if (phases & SCALARS) {
        NDR_CHECK(push_uint(ndr, 2, n));
        NDR_CHECK(push_uint(ndr, 2, n));
    }
    return push_member(ndr, t, ptr, rec, phases);
}

int pull_container(ndr_pull* ndr, const Type* t, uint8_t* rec, void* holder, unsigned phases,
                   const Disguise& d) {
    const Member& ptr = t->members[2];
    if (phases & SCALARS) {
        uint64_t len, size;
        NDR_CHECK(pull_uint(ndr, 2, &len));
        NDR_CHECK(pull_uint(ndr, 2, &size));
        NDR_CHECK(pull_member(ndr, t, ptr, rec, holder, SCALARS));
        uint32_t want = load<const void*>(rec + ptr.offset) ? d.bytes : 0;
        if (len != want || size != want)
            return PULL_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: length %u and size %u where %u belongs", t->name,
                            unsigned(len), unsigned(size), want);
        store_int(t->members[0].kind, rec + t->members[0].offset, len);
        store_int(t->members[1].kind, rec + t->members[1].offset, size);
    }
    if (phases & BUFFERS)
        NDR_CHECK(pull_member(ndr, t, ptr, rec, holder, BUFFERS));
    return NDR_ERR_SUCCESS;
}

#define KELTA_DISGUISE(T, push_fn, pull_fn, d)                                                               \
    int push_##T(ndr_push* ndr, const uint8_t* rec, unsigned phases) {                                       \
        return push_fn(ndr, type_of<::T>(), rec, phases, d);                                                 \
    }                                                                                                        \
    int pull_##T(ndr_pull* ndr, uint8_t* rec, void* holder, unsigned phases) {                               \
        return pull_fn(ndr, type_of<::T>(), rec, holder, phases, d);                                         \
    }
KELTA_DISGUISE(netr_trust_extension, push_disguised, pull_disguised, kTrustExtension)
KELTA_DISGUISE(netr_OsVersion, push_disguised, pull_disguised, kOsVersion)
KELTA_DISGUISE(netr_trust_extension_container, push_container, pull_container, kTrustExtension)
KELTA_DISGUISE(netr_OsVersionContainer, push_container, pull_container, kOsVersion)
#undef KELTA_DISGUISE

const Form kForms[] = {
    {type_of<netr_trust_extension>(), nullptr, push_netr_trust_extension, pull_netr_trust_extension, nullptr,
     0},
    {type_of<netr_OsVersion>(), nullptr, push_netr_OsVersion, pull_netr_OsVersion, nullptr, 0},
    {type_of<netr_trust_extension_container>(), nullptr, push_netr_trust_extension_container,
     pull_netr_trust_extension_container, nullptr, 0},
    {type_of<netr_OsVersionContainer>(), nullptr, push_netr_OsVersionContainer, pull_netr_OsVersionContainer,
     nullptr, 0},
};

// ---- members ---------------------------------------------------------------------------------

// Texts held in place: CSDVersion is 128 units NUL-padded, a change-log object's name is
// NUL-ended. The walker's in-place text does both, given the row.
Member in_place(const Member& m, uint32_t units) {
    Member r = m;
    r.flags = uint16_t(r.flags | F_INLINE);
    r.extent = units;
    return r;
}
int push_csd(ndr_push* ndr, const Member& m, const uint8_t* rec, unsigned phases) {
    return push_member(ndr, nullptr, in_place(m, 128), rec, phases);
}
int pull_csd(ndr_pull* ndr, const Member& m, uint8_t* rec, void* holder, unsigned phases) {
    return pull_member(ndr, nullptr, in_place(m, 128), rec, holder, phases);
}
int push_object_name(ndr_push* ndr, const Member& m, const uint8_t* rec, unsigned phases) {
    return push_member(ndr, nullptr, in_place(m, 0), rec, phases);
}
int pull_object_name(ndr_pull* ndr, const Member& m, uint8_t* rec, void* holder, unsigned phases) {
    return pull_member(ndr, nullptr, in_place(m, 0), rec, holder, phases);
}

// unknown4 of netr_SamInfo6: ten unused counted strings, so every second number is a word.
int push_unused_strings(ndr_push* ndr, const Member& m, const uint8_t* rec, unsigned phases) {
    if (!(phases & SCALARS))
        return NDR_ERR_SUCCESS;
    for (uint32_t i = 0; i < m.extent; i++) {
        auto v = load<uint32_t>(rec + m.offset + 4 * i);
        NDR_CHECK(i % 2 ? push_word(ndr, v) : push_uint(ndr, 4, v));
    }
    return NDR_ERR_SUCCESS;
}
int pull_unused_strings(ndr_pull* ndr, const Member& m, uint8_t* rec, void*, unsigned phases) {
    if (!(phases & SCALARS))
        return NDR_ERR_SUCCESS;
    for (uint32_t i = 0; i < m.extent; i++) {
        uint64_t v;
        NDR_CHECK(i % 2 ? pull_word(ndr, &v) : pull_uint(ndr, 4, &v));
        if (v > UINT32_MAX)
            return PULL_ERR(ndr, NDR_ERR_RANGE, "%s[%u]: %llu above 32 bits", m.name, i,
                            (unsigned long long)v);
        store(rec + m.offset + 4 * i, uint32_t(v));
    }
    return NDR_ERR_SUCCESS;
}

// change_log_entry of netr_DatabaseRedo: a word holding the length, then the entry packed on
// its own as little-endian NDR, whatever the message's encoding.
int push_entry(ndr_push* ndr, const Member& m, const uint8_t* rec, unsigned phases) {
    if (!(phases & SCALARS))
        return NDR_ERR_SUCCESS;
    DATA_BLOB b;
    void* tmp = talloc_new(nullptr);
    if (!tmp)
        return PUSH_ERR(ndr, NDR_ERR_ALLOC, "%s", m.name);
    int err = ndr_push_struct_blob(&b, tmp, rec + m.offset, m.type);
    if (err)
        err = PUSH_ERR(ndr, err, "%s: %s", m.name, ndr_map_error2string(err));
    if (!err)
        err = push_word(ndr, b.length);
    if (!err)
        err = push_bytes(ndr, b.data, b.length);
    talloc_free(tmp);
    return err;
}
int pull_entry(ndr_pull* ndr, const Member& m, uint8_t* rec, void* holder, unsigned phases) {
    if (!(phases & SCALARS))
        return NDR_ERR_SUCCESS;
    uint32_t n;
    NDR_CHECK(pull_count(ndr, &n));
    const uint8_t* b;
    NDR_CHECK(pull_bytes(ndr, n, &b));
    DATA_BLOB in{const_cast<uint8_t*>(b), n};
    return pull_inner_blob(ndr, &in, holder, rec + m.offset, m.type, m.name);
}

constexpr uint32_t kCsdVersion = offsetof(netr_OsVersionInfoEx, CSDVersion);
constexpr uint32_t kObjectName = offsetof(netr_ChangeLogObject, object_name);
constexpr uint32_t kUnknown4 = offsetof(netr_SamInfo6, unknown4);
constexpr uint32_t kEntry = offsetof(netr_DatabaseRedo, in.change_log_entry);

const MemberForm kMemberForms[] = {
    {type_of<netr_OsVersionInfoEx>(), kCsdVersion, push_csd, pull_csd},
    {type_of<netr_ChangeLogObject>(), kObjectName, push_object_name, pull_object_name},
    {type_of<netr_SamInfo6>(), kUnknown4, push_unused_strings, pull_unused_strings},
    {type_of<netr_DatabaseRedo>(), kEntry, push_entry, pull_entry},
};

} // namespace

std::span<const Form> netlogon_forms() {
    return kForms;
}
std::span<const MemberForm> netlogon_member_forms() {
    return kMemberForms;
}

} // namespace kelta::ndr
