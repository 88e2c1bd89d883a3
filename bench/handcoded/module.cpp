// The Python face of the hand-written coder, for the benchmark and its agreement test:
//   handcoded.Answer(data)  decodes, raising RuntimeError(code, text) as the walker does
//   answer.pack()           the bytes again
//   answer.values()         every value, as nested dicts and lists (SIDs as their text)
//   answer.targets()        how many talloc chunks hang under the answer's own
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <talloc.h>

#include <cinttypes>
#include <cstdio>

#include "answer.h"

namespace {

using handcoded::Answer;
using handcoded::Error;

// Such an object exists only after a successful decode, so its methods follow validation,
// authoritative and flags without testing them for null.
struct AnswerObject {
    PyObject_HEAD Answer* answer; // a talloc chunk with no parent, freed with the object
};

// Sets the exception and returns null, so that callers can write `return raise(err)`. The tuple
// becomes the exception's arguments, code first. If building it fails, Python has already set an
// error of its own.
PyObject* raise(const Error& err) {
    PyObject* args = Py_BuildValue("(is)", err.code, err.text);
    if (args) {
        PyErr_SetObject(PyExc_RuntimeError, args);
        Py_DECREF(args);
    }
    return nullptr;
}

PyObject* answer_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    Py_buffer data;
    // Tested before the buffer is taken, so this return has nothing to release.
    if (kwargs && PyDict_GET_SIZE(kwargs)) {
        PyErr_SetString(PyExc_TypeError, "Answer() takes no keyword arguments");
        return nullptr;
    }
    if (!PyArg_ParseTuple(args, "y*:Answer", &data))
        return nullptr;
    auto* a = static_cast<Answer*>(talloc_named_const(nullptr, sizeof(Answer), "Answer"));
    Error err;
    // A null `a` skips the decoding and is told apart below as a lack of memory; otherwise `err`
    // says what was refused.
    bool ok = a && handcoded::decode(static_cast<const uint8_t*>(data.buf), size_t(data.len), a, &err);
    // decode() copies all it keeps, so the caller's bytes can be let go on success and on failure
    // alike.
    PyBuffer_Release(&data);
    if (!ok) {
        talloc_free(a);
        return a ? raise(err) : PyErr_NoMemory();
    }
    auto* self = reinterpret_cast<AnswerObject*>(type->tp_alloc(type, 0));
    // Until the object holds it, the answer has no other owner and must be freed by hand.
    if (!self) {
        talloc_free(a);
        return nullptr;
    }
    self->answer = a;
    return reinterpret_cast<PyObject*>(self);
}

void answer_dealloc(PyObject* self) {
    // The type is fetched first because tp_free releases the memory it is read from. Freeing the
    // answer's chunk takes all its targets with it.
    PyTypeObject* type = Py_TYPE(self);
    talloc_free(reinterpret_cast<AnswerObject*>(self)->answer);
    type->tp_free(self);
    Py_DECREF(type); // instances of a heap type hold a reference to it
}

PyObject* answer_pack(PyObject* self, PyObject*) {
    Error err;
    uint32_t size = 0;
    const Answer* a = reinterpret_cast<AnswerObject*>(self)->answer;
    uint8_t* data = handcoded::encode(nullptr, a, &size, &err);
    if (!data)
        return err.code == handcoded::ALLOC ? PyErr_NoMemory() : raise(err);
    // Python makes its own copy, so the encoder's chunk, which has no parent to free it, is
    // released at once. This also holds when the copy fails and `bytes` is null with the error
    // set.
    PyObject* bytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data), size);
    talloc_free(data);
    return bytes;
}

PyObject* answer_targets(PyObject* self, PyObject*) {
    // talloc counts the answer's own chunk too, hence the minus one.
    return PyLong_FromSize_t(talloc_total_blocks(reinterpret_cast<AnswerObject*>(self)->answer) - 1);
}

// ---- values() -------------------------------------------------------------------------

PyObject* text(const char* s) {
    return s ? PyUnicode_FromString(s) : Py_NewRef(Py_None);
}

// A null string becomes {"string": None} and an empty one {"string": ""}, so the two stay
// distinct. The N in the format hands over the reference to `t`.
PyObject* counted(const char* s) {
    PyObject* t = text(s);
    return t ? Py_BuildValue("{sN}", "string", t) : nullptr;
}

PyObject* sid_text(const handcoded::Sid* sid) {
    if (!sid)
        return Py_NewRef(Py_None);
    // The six bytes are stored high byte first: 00 00 00 00 00 05 gives 5, and with revision 1 the
    // text starts S-1-5.
    uint64_t auth = 0;
    for (uint8_t b : sid->authority)
        auth = auth << 8 | b;
    // 16 + 24 leaves ample room for the revision and authority, and each of up to 15
    // sub-authorities takes at most 11 characters, a dash and ten digits. `n` therefore stays
    // inside the buffer.
    char buf[16 + 24 + 15 * 11];
    // An authority that needs more than 32 bits is written as 12 hexadecimal digits, a smaller one
    // in decimal.
    int n = auth >> 32 ? std::snprintf(buf, sizeof buf, "S-%u-0x%012" PRIx64, sid->revision, auth)
                       : std::snprintf(buf, sizeof buf, "S-%u-%" PRIu64, sid->revision, auth);
    for (unsigned i = 0; i < sid->count; i++)
        n += std::snprintf(buf + n, sizeof buf - size_t(n), "-%" PRIu32, sid->sub[i]);
    return PyUnicode_FromStringAndSize(buf, n);
}

PyObject* byte_list(const uint8_t* p, size_t n) {
    PyObject* list = PyList_New(Py_ssize_t(n));
    for (size_t i = 0; list && i < n; i++) {
        PyObject* v = PyLong_FromLong(p[i]);
        if (!v) {
            // Dropping a partly filled list is allowed, since its unset slots are null. The
            // cleared pointer then reports the failure.
            Py_CLEAR(list);
            break;
        }
        PyList_SET_ITEM(list, Py_ssize_t(i), v);
    }
    return list;
}

// A list of n items made by item(i), or None for a null array.
template <class F> PyObject* items(const void* array, uint32_t n, F item) {
    if (!array)
        return Py_NewRef(Py_None);
    PyObject* list = PyList_New(n);
    for (uint32_t i = 0; list && i < n; i++) {
        PyObject* v = item(i);
        if (!v) {
            Py_CLEAR(list);
            break;
        }
        PyList_SET_ITEM(list, i, v);
    }
    return list;
}

PyObject* base_values(const handcoded::BaseInfo& b) {
    using namespace handcoded;
    // Built on its own, then handed to the large dict below through an N.
    PyObject* groups = Py_BuildValue(
        "{sIsN}", "count", b.group_count, "rids", items(b.rids, b.group_count, [&](uint32_t i) {
            return Py_BuildValue("{sIsI}", "rid", b.rids[i].rid, "attributes", b.rids[i].attributes);
        }));
    if (!groups)
        return nullptr;
    // The compiler does not check this format against the arguments, so a new field needs its code
    // and its argument at the same place in both. K takes 64 bits, I 32 and H 16; N takes over a
    // new reference, and a null passed for it makes the whole call fail.
    return Py_BuildValue(
        "{sKsKsKsKsKsKsNsNsNsNsNsNsHsHsIsIsNsIs{sN}sNsNsNs{sN}sIsIsKsKsIsI}", "logon_time", b.times[0],
        "logoff_time", b.times[1], "kickoff_time", b.times[2], "last_password_change", b.times[3],
        "allow_password_change", b.times[4], "force_password_change", b.times[5], "account_name",
        counted(b.texts[ACCOUNT_NAME]), "full_name", counted(b.texts[FULL_NAME]), "logon_script",
        counted(b.texts[LOGON_SCRIPT]), "profile_path", counted(b.texts[PROFILE_PATH]), "home_directory",
        counted(b.texts[HOME_DIRECTORY]), "home_drive", counted(b.texts[HOME_DRIVE]), "logon_count",
        b.logon_count, "bad_password_count", b.bad_password_count, "rid", b.rid, "primary_gid", b.primary_gid,
        "groups", groups, "user_flags", b.user_flags, "key", "key", byte_list(b.key, 16), "logon_server",
        counted(b.logon_server), "logon_domain", counted(b.logon_domain), "domain_sid",
        sid_text(b.domain_sid), "LMSessKey", "key", byte_list(b.lm_key, 8), "acct_flags", b.acct_flags,
        "sub_auth_status", b.sub_auth_status, "last_successful_logon", b.last_successful_logon,
        "last_failed_logon", b.last_failed_logon, "failed_logon_count", b.failed_logon_count, "reserved",
        b.reserved);
}

PyObject* answer_values(PyObject* self, PyObject*) {
    const Answer* a = reinterpret_cast<AnswerObject*>(self)->answer;
    const handcoded::SamInfo3* s = a->validation->sam3;
    // None stands for the validation when the answer carries no sam3; otherwise it is given up for
    // the real dict.
    PyObject* validation = Py_NewRef(Py_None);
    if (s) {
        Py_DECREF(validation);
        validation = Py_BuildValue("{sNsIsN}", "base", base_values(s->base), "sidcount", s->sidcount, "sids",
                                   items(s->sids, s->sidcount, [&](uint32_t i) {
                                       return Py_BuildValue("{sNsI}", "sid", sid_text(s->sids[i].sid),
                                                            "attributes", s->sids[i].attributes);
                                   }));
        if (!validation)
            return nullptr;
    }
    return Py_BuildValue("{sNsBsIsI}", "out_validation", validation, "out_authoritative", *a->authoritative,
                         "out_flags", *a->flags, "result", a->result);
}

PyMethodDef answer_methods[] = {
    {"pack", answer_pack, METH_NOARGS, "The answer's NDR bytes."},
    {"values", answer_values, METH_NOARGS, "Every value of the answer."},
    {"targets", answer_targets, METH_NOARGS, "The number of talloc chunks under the answer's own."},
    {nullptr, nullptr, 0, nullptr},
};

// Slots for a type made at run time. Each instance then owns a reference to its type, which
// answer_dealloc() gives back.
PyType_Slot answer_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(answer_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(answer_dealloc)},
    {Py_tp_methods, answer_methods},
    {Py_tp_doc, const_cast<char*>("The logon answer of level 3, decoded by hand: Answer(data).")},
    {0, nullptr},
};

PyType_Spec answer_spec = {"handcoded.Answer", sizeof(AnswerObject), 0, Py_TPFLAGS_DEFAULT, answer_slots};

// The -1 says that the module keeps no state of its own. It has no functions either: the Answer
// type is added in the init function.
PyModuleDef module = {
    PyModuleDef_HEAD_INIT,
    "handcoded",
    "A decoder and encoder written by hand for one message, the yardstick of the benchmark.",
    -1,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace

PyMODINIT_FUNC PyInit_handcoded() {
    PyObject* m = PyModule_Create(&module);
    PyObject* type = m ? PyType_FromSpec(&answer_spec) : nullptr;
    // Covers failure at each of the three steps: without a module there is no type, and without a
    // type nothing is added. Clearing `m` makes the import fail with the error already set.
    if (!type || PyModule_AddObjectRef(m, "Answer", type) < 0)
        Py_CLEAR(m);
    // The module took a reference of its own, so this one is dropped on success as well as on
    // failure.
    Py_XDECREF(type);
    return m;
}
