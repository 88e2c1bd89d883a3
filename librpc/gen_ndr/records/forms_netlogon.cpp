// Wire forms of the Netlogon records and members that depart from the rules.
#include <cstring>

#include "host/ndr/walk.h"
#include "librpc/gen_ndr/records/changelog.h"
#include "librpc/gen_ndr/records/domain_info.h"
#include "librpc/gen_ndr/records/op_replication.h"
#include "librpc/gen_ndr/records/validation.h"

using namespace kelta;
using namespace kelta::ndr;

namespace {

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

// The target T: length, dummy, size as words, then its body member as the rows say.
template <class T>
int push_disguised(ndr_push* ndr, const uint8_t* rec, unsigned phases, const Disguise& d, uint32_t body) {
    if (phases & SCALARS) {
        NDR_CHECK(push_varying_words(ndr, d.units, d.units));
    }
    return push_member(ndr, type_of<T>(), *row_at(type_of<T>(), body), rec, phases);
}

template <class T>
int pull_disguised(ndr_pull* ndr, uint8_t* rec, void* holder, unsigned phases, const Disguise& d,
                   uint32_t body) {
    const Type* t = type_of<T>();
    if (phases & SCALARS) {
        uint32_t v[3];
        for (uint32_t& x : v)
            NDR_CHECK(pull_count(ndr, &x));
        if (v[0] != d.units || v[1] != 0 || v[2] != d.units)
            return PULL_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: %u, %u, %u where %u, 0, %u belong", t->name, v[0],
                            v[1], v[2], d.units, d.units);
        auto* target = reinterpret_cast<T*>(rec);
        target->length = u3264(v[0]);
        target->dummy = u3264(v[1]);
        target->size = u3264(v[2]);
    }
    return pull_member(ndr, t, *row_at(t, body), rec, holder, phases);
}

// The container C: length and size from the pointer alone, then the pointer.
template <class C>
int push_container(ndr_push* ndr, const uint8_t* rec, unsigned phases, const Disguise& d, uint32_t ptr) {
    uint32_t n = load<const void*>(rec + ptr) ? d.bytes : 0;
    if (phases & SCALARS) {
        NDR_CHECK(push_uint(ndr, 2, n));
        NDR_CHECK(push_uint(ndr, 2, n));
    }
    return push_member(ndr, type_of<C>(), *row_at(type_of<C>(), ptr), rec, phases);
}

template <class C>
int pull_container(ndr_pull* ndr, uint8_t* rec, void* holder, unsigned phases, const Disguise& d,
                   uint32_t ptr) {
    const Type* t = type_of<C>();
    const Member& row = *row_at(t, ptr);
    if (phases & SCALARS) {
        uint64_t len, size;
        NDR_CHECK(pull_uint(ndr, 2, &len));
        NDR_CHECK(pull_uint(ndr, 2, &size));
        NDR_CHECK(pull_member(ndr, t, row, rec, holder, SCALARS));
        uint32_t want = load<const void*>(rec + ptr) ? d.bytes : 0;
        if (len != want || size != want)
            return PULL_ERR(ndr, NDR_ERR_ARRAY_SIZE, "%s: length %u and size %u where %u belongs", t->name,
                            unsigned(len), unsigned(size), want);
        auto* container = reinterpret_cast<C*>(rec);
        container->length = uint16_t(len);
        container->size = uint16_t(size);
    }
    if (phases & BUFFERS)
        NDR_CHECK(pull_member(ndr, t, row, rec, holder, BUFFERS));
    return NDR_ERR_SUCCESS;
}

#define KELTA_DISGUISE(T, push_fn, pull_fn, d, member)                                                       \
    int push_##T(ndr_push* ndr, const uint8_t* rec, unsigned phases) {                                       \
        return push_fn<::T>(ndr, rec, phases, d, offsetof(::T, member));                                     \
    }                                                                                                        \
    int pull_##T(ndr_pull* ndr, uint8_t* rec, void* holder, unsigned phases) {                               \
        return pull_fn<::T>(ndr, rec, holder, phases, d, offsetof(::T, member));                             \
    }
KELTA_DISGUISE(netr_trust_extension, push_disguised, pull_disguised, kTrustExtension, info)
KELTA_DISGUISE(netr_OsVersion, push_disguised, pull_disguised, kOsVersion, os)
KELTA_DISGUISE(netr_trust_extension_container, push_container, pull_container, kTrustExtension, info)
KELTA_DISGUISE(netr_OsVersionContainer, push_container, pull_container, kOsVersion, os)
#undef KELTA_DISGUISE

// ---- members ---------------------------------------------------------------------------------

// Texts held in place: CSDVersion is 128 units NUL-padded, a change-log object's name is
// NUL-ended. The walker's in-place text does both, given the row this makes.
Member text_in_place(const Member& m, uint32_t units) {
    Member r = m;
    r.flags = uint16_t(r.flags | F_INLINE);
    r.extent = units;
    return r;
}
int push_csd(ndr_push* ndr, const Member& m, const uint8_t* rec, unsigned phases) {
    return push_member(ndr, nullptr, text_in_place(m, 128), rec, phases);
}
int pull_csd(ndr_pull* ndr, const Member& m, uint8_t* rec, void* holder, unsigned phases) {
    return pull_member(ndr, nullptr, text_in_place(m, 128), rec, holder, phases);
}
int push_object_name(ndr_push* ndr, const Member& m, const uint8_t* rec, unsigned phases) {
    return push_member(ndr, nullptr, text_in_place(m, 0), rec, phases);
}
int pull_object_name(ndr_pull* ndr, const Member& m, uint8_t* rec, void* holder, unsigned phases) {
    return pull_member(ndr, nullptr, text_in_place(m, 0), rec, holder, phases);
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

const MemberForm kCsdVersion[] = {{offsetof(netr_OsVersionInfoEx, CSDVersion), push_csd, pull_csd}};
const MemberForm kObjectName[] = {
    {offsetof(netr_ChangeLogObject, object_name), push_object_name, pull_object_name}};
const MemberForm kUnknown4[] = {
    {offsetof(netr_SamInfo6, unknown4), push_unused_strings, pull_unused_strings}};
const MemberForm kEntry[] = {{offsetof(netr_DatabaseRedo, in.change_log_entry), push_entry, pull_entry}};

} // namespace

const WireForm netr_trust_extension_form{.push = push_netr_trust_extension,
                                         .pull = pull_netr_trust_extension};
const WireForm netr_OsVersion_form{.push = push_netr_OsVersion, .pull = pull_netr_OsVersion};
const WireForm netr_trust_extension_container_form{.push = push_netr_trust_extension_container,
                                                   .pull = pull_netr_trust_extension_container};
const WireForm netr_OsVersionContainer_form{.push = push_netr_OsVersionContainer,
                                            .pull = pull_netr_OsVersionContainer};
const WireForm netr_OsVersionInfoEx_form{.members = kCsdVersion};
const WireForm netr_ChangeLogObject_form{.members = kObjectName};
const WireForm netr_SamInfo6_form{.members = kUnknown4};
const WireForm netr_DatabaseRedo_form{.members = kEntry};
