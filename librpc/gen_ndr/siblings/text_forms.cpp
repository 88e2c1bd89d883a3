#include "librpc/gen_ndr/siblings/text_forms.h"

#include "librpc/gen_ndr/conventions/types.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace kelta {

bool guid_from_text(const char* text, GUID& out) {
    unsigned v[11];
    int used = 0;
    if (strlen(text) != 36 ||
        sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%n", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
               &v[6], &v[7], &v[8], &v[9], &v[10], &used) != 11 ||
        used != 36)
        return false;
    for (const char* p = text; *p; ++p)
        if (!(isxdigit(uint8_t(*p)) || *p == '-'))
            return false;
    out.time_low = v[0];
    out.time_mid = uint16_t(v[1]);
    out.time_hi_and_version = uint16_t(v[2]);
    out.clock_seq[0] = uint8_t(v[3]);
    out.clock_seq[1] = uint8_t(v[4]);
    for (int i = 0; i < 6; ++i)
        out.node[i] = uint8_t(v[5 + i]);
    return true;
}

std::string guid_to_text(const GUID& g) {
    char buf[40];
    snprintf(buf, sizeof buf, "%08" PRIx32 "-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.time_low,
             g.time_mid, g.time_hi_and_version, g.clock_seq[0], g.clock_seq[1], g.node[0], g.node[1],
             g.node[2], g.node[3], g.node[4], g.node[5]);
    return buf;
}

// "S-<revision>-<authority>(-<sub-authority>)*": at most 15 sub-authorities, each 32-bit,
// the authority at most 48 bits (in hex as 0x... when it does not fit 32 bits).
bool sid_from_text(const char* text, dom_sid& out) {
    out = dom_sid{};
    if (strncmp(text, "S-", 2) != 0 && strncmp(text, "s-", 2) != 0)
        return false;
    const char* p = text + 2;
    auto number = [&p](uint64_t max, uint64_t& v) {
        char* end;
        if (!isdigit(uint8_t(*p)))
            return false;
        errno = 0;
        bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
        v = strtoull(p, &end, hex ? 16 : 10);
        if (errno || v > max || end == p)
            return false;
        p = end;
        return true;
    };
    uint64_t rev, auth, sub;
    if (!number(255, rev) || *p++ != '-' || !number(0xFFFFFFFFFFFFull, auth))
        return false;
    out.sid_rev_num = uint8_t(rev);
    for (int i = 0; i < 6; ++i)
        out.id_auth[i] = uint8_t(auth >> (8 * (5 - i)));
    while (*p) {
        if (*p++ != '-' || out.num_auths == 15 || !number(0xFFFFFFFFu, sub))
            return false;
        out.sub_auths[out.num_auths++] = uint32_t(sub);
    }
    return true;
}

std::string sid_to_text(const dom_sid& s) {
    uint64_t auth = 0;
    for (int i = 0; i < 6; ++i)
        auth = (auth << 8) | s.id_auth[i];
    char buf[32];
    if (auth >> 32)
        snprintf(buf, sizeof buf, "S-%u-0x%012" PRIx64, s.sid_rev_num, auth);
    else
        snprintf(buf, sizeof buf, "S-%u-%" PRIu64, s.sid_rev_num, auth);
    std::string out = buf;
    for (int i = 0; i < s.num_auths && i < 15; ++i)
        out += "-" + std::to_string(s.sub_auths[i]);
    return out;
}

namespace {

newfunc plain_new[3];

// A new record from the optional text argument; no argument gives the zero record.
template <int Which, class Parse>
PyObject* text_new(PyTypeObject* type, PyObject* args, PyObject* kwargs, Parse parse) {
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "|z", &text))
        return nullptr;
    (void)kwargs;
    PyObject* obj = plain_new[Which](type, args, kwargs);
    if (!obj || !text)
        return obj;
    if (!parse(obj, text)) {
        Py_DECREF(obj);
        return nullptr;
    }
    return obj;
}

PyObject* guid_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return text_new<0>(type, args, kwargs, [](PyObject* obj, const char* text) {
        if (guid_from_text(text, *static_cast<GUID*>(ptr_of(obj))))
            return true;
        PyErr_Format(PyExc_ValueError, "not a GUID: '%s'", text);
        return false;
    });
}

PyObject* sid_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return text_new<1>(type, args, kwargs, [](PyObject* obj, const char* text) {
        if (sid_from_text(text, *static_cast<dom_sid*>(ptr_of(obj))))
            return true;
        PyErr_Format(PyExc_ValueError, "not a SID: '%s'", text);
        return false;
    });
}

PyObject* string_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return text_new<2>(type, args, kwargs, [](PyObject* obj, const char* text) {
        char* copy = talloc_strdup(ctx_of(obj), text);
        if (!copy)
            PyErr_NoMemory();
        static_cast<lsa_String*>(ptr_of(obj))->string = copy;
        return copy != nullptr;
    });
}

PyObject* guid_str(PyObject* self) {
    return PyUnicode_FromString(guid_to_text(*static_cast<GUID*>(ptr_of(self))).c_str());
}
PyObject* sid_str(PyObject* self) {
    return PyUnicode_FromString(sid_to_text(*static_cast<dom_sid*>(ptr_of(self))).c_str());
}
PyObject* string_str(PyObject* self) {
    const char* s = static_cast<lsa_String*>(ptr_of(self))->string;
    return PyUnicode_DecodeUTF8(s ? s : "", Py_ssize_t(s ? strlen(s) : 0), "ignore");
}

// Equal by value: the texts compare, so unused sub-authorities never matter.
PyObject* by_text_compare(PyObject* a, PyObject* b, int op) {
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(a)->tp_str != Py_TYPE(b)->tp_str)
        Py_RETURN_NOTIMPLEMENTED;
    Ref sa = Ref::steal(PyObject_Str(a)), sb = Ref::steal(PyObject_Str(b));
    if (!sa || !sb)
        return nullptr;
    return PyObject_RichCompare(sa.get(), sb.get(), op);
}

Py_hash_t by_text_hash(PyObject* self) {
    Ref s = Ref::steal(PyObject_Str(self));
    return s ? PyObject_Hash(s.get()) : -1;
}

} // namespace

void add_guid_forms(PyTypeObject* guid) {
    plain_new[0] = guid->tp_new;
    guid->tp_new = guid_new;
    guid->tp_str = guid_str;
    guid->tp_richcompare = by_text_compare;
    guid->tp_hash = by_text_hash;
}

void add_sid_forms(PyTypeObject* sid) {
    plain_new[1] = sid->tp_new;
    sid->tp_new = sid_new;
    sid->tp_str = sid_str;
    sid->tp_richcompare = by_text_compare;
    sid->tp_hash = by_text_hash;
}

void add_string_forms(PyTypeObject* string) {
    plain_new[2] = string->tp_new; // the same for both: every structure's constructor
    string->tp_new = string_new;
    string->tp_str = string_str;
}

} // namespace kelta
