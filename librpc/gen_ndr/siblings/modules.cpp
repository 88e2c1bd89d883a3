// The sibling modules: ordinary wrapper types of the records that Netlogon and dorvex embed,
// and kelta.dcerpc.base with the connection type that interface connections derive from.
#include "host/glue/connection.h"
#include "librpc/gen_ndr/conventions/module.h"
#include "librpc/gen_ndr/siblings/text_forms.h"

namespace {

using kelta::Base;
using kelta::TypeEntry;

// X(record, what the type adds once made: its own forms of text, or nothing). Each registers
// under the Python name its description gives.
#define KELTA_SIBLING(T, finish) PyTypeObject T##_py = {};
#define KELTA_ENTRY(T, finish) {&T##_desc, &T##_py, {}, Base::talloc, finish},

#define MISC_TYPES(X)                                                                                        \
    X(GUID, kelta::add_guid_forms)                                                                           \
    X(ndr_syntax_id, nullptr)

#define SECURITY_TYPES(X)                                                                                    \
    X(dom_sid, kelta::add_sid_forms)                                                                         \
    X(sec_desc_buf, nullptr)

#define IDMAP_TYPES(X) X(unixid, nullptr)

#define SAMR_TYPES(X)                                                                                        \
    X(samr_Password, nullptr)                                                                                \
    X(samr_LogonHours, nullptr)                                                                              \
    X(samr_RidWithAttribute, nullptr)                                                                        \
    X(samr_RidWithAttributeArray, nullptr)                                                                   \
    X(samr_DomInfo1, nullptr)

#define LSA_TYPES(X)                                                                                         \
    X(lsa_String, kelta::add_string_forms)                                                                   \
    X(lsa_StringLarge, kelta::add_string_forms)                                                              \
    X(lsa_BinaryString, nullptr)                                                                             \
    X(lsa_SidEntry, nullptr)                                                                                 \
    X(lsa_SidArray, nullptr)                                                                                 \
    X(lsa_RefDomain, nullptr)                                                                                \
    X(lsa_RefDomainList, nullptr)                                                                            \
    X(lsa_TransName, nullptr)                                                                                \
    X(lsa_TransNameArray, nullptr)                                                                           \
    X(lsa_ForestTrustDomain, nullptr)                                                                        \
    X(lsa_ForestTrustBytes, nullptr)                                                                         \
    X(lsa_ForestTrustData, nullptr)                                                                          \
    X(lsa_ForestTrustRecord, nullptr)                                                                        \
    X(lsa_ForestTrustEntry, nullptr)                                                                         \
    X(lsa_ForestTrustInformation, nullptr)

MISC_TYPES(KELTA_SIBLING)
SECURITY_TYPES(KELTA_SIBLING)
IDMAP_TYPES(KELTA_SIBLING)
SAMR_TYPES(KELTA_SIBLING)
LSA_TYPES(KELTA_SIBLING)

#define KELTA_MISC(T, finish) KELTA_IN_MODULE(T, "misc");
#define KELTA_SECURITY(T, finish) KELTA_IN_MODULE(T, "security");
#define KELTA_IDMAP(T, finish) KELTA_IN_MODULE(T, "idmap");
#define KELTA_SAMR(T, finish) KELTA_IN_MODULE(T, "samr");
#define KELTA_LSA(T, finish) KELTA_IN_MODULE(T, "lsa");
MISC_TYPES(KELTA_MISC)
SECURITY_TYPES(KELTA_SECURITY)
IDMAP_TYPES(KELTA_IDMAP)
SAMR_TYPES(KELTA_SAMR)
LSA_TYPES(KELTA_LSA)

const TypeEntry misc_types[] = {MISC_TYPES(KELTA_ENTRY)};
const TypeEntry security_types[] = {SECURITY_TYPES(KELTA_ENTRY)};
const TypeEntry idmap_types[] = {IDMAP_TYPES(KELTA_ENTRY)};
const TypeEntry samr_types[] = {SAMR_TYPES(KELTA_ENTRY)};
const TypeEntry lsa_types[] = {LSA_TYPES(KELTA_ENTRY)};

// Every sibling module's own pointer to talloc's base type; lsa also takes the SID type, whose
// records its own hold.
PyTypeObject* misc_BaseObject;
PyTypeObject* security_BaseObject;
PyTypeObject* idmap_BaseObject;
PyTypeObject* samr_BaseObject;
PyTypeObject* lsa_BaseObject;
PyTypeObject* lsa_dom_sid;
const char* const talloc_only[] = {"talloc"};
const char* const lsa_imports[] = {"talloc", "kelta.dcerpc.security"};
const kelta::Fetch misc_fetches[] = {{0, "BaseObject", &misc_BaseObject, nullptr, Base::talloc}};
const kelta::Fetch security_fetches[] = {{0, "BaseObject", &security_BaseObject, nullptr, Base::talloc}};
const kelta::Fetch idmap_fetches[] = {{0, "BaseObject", &idmap_BaseObject, nullptr, Base::talloc}};
const kelta::Fetch samr_fetches[] = {{0, "BaseObject", &samr_BaseObject, nullptr, Base::talloc}};
const kelta::Fetch lsa_fetches[] = {{0, "BaseObject", &lsa_BaseObject, nullptr, Base::talloc},
                                    {1, "dom_sid", &lsa_dom_sid, &dom_sid_desc}};

PyMethodDef no_methods[] = {{nullptr, nullptr, 0, nullptr}};

PyObject* start(PyModuleDef* def, std::span<const char* const> imports, std::span<const kelta::Fetch> fetches,
                std::span<const TypeEntry> types) {
    const kelta::ModuleMakeup makeup = {.def = def, .imports = imports, .fetches = fetches, .types = types};
    return kelta::start_module(makeup);
}

PyModuleDef misc_def = {
    PyModuleDef_HEAD_INIT, "misc", "misc DCE/RPC", -1, no_methods, nullptr, nullptr, nullptr, nullptr};
PyModuleDef security_def = {PyModuleDef_HEAD_INIT,
                            "security",
                            "security DCE/RPC",
                            -1,
                            no_methods,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};
PyModuleDef idmap_def = {
    PyModuleDef_HEAD_INIT, "idmap", "idmap DCE/RPC", -1, no_methods, nullptr, nullptr, nullptr, nullptr};
PyModuleDef samr_def = {
    PyModuleDef_HEAD_INIT, "samr", "samr DCE/RPC", -1, no_methods, nullptr, nullptr, nullptr, nullptr};
PyModuleDef lsa_def = {
    PyModuleDef_HEAD_INIT, "lsa", "lsa DCE/RPC", -1, no_methods, nullptr, nullptr, nullptr, nullptr};
PyModuleDef base_def = {
    PyModuleDef_HEAD_INIT, "base", "DCE/RPC connections", -1, no_methods, nullptr, nullptr, nullptr, nullptr};

} // namespace

PyMODINIT_FUNC PyInit_misc(void) {
    return start(&misc_def, talloc_only, misc_fetches, misc_types);
}
PyMODINIT_FUNC PyInit_security(void) {
    return start(&security_def, talloc_only, security_fetches, security_types);
}
PyMODINIT_FUNC PyInit_idmap(void) {
    return start(&idmap_def, talloc_only, idmap_fetches, idmap_types);
}
PyMODINIT_FUNC PyInit_samr(void) {
    return start(&samr_def, talloc_only, samr_fetches, samr_types);
}
PyMODINIT_FUNC PyInit_lsa(void) {
    return start(&lsa_def, lsa_imports, lsa_fetches, lsa_types);
}
PyMODINIT_FUNC PyInit_base(void) {
    PyTypeObject* conn = client_connection_type();
    if (!conn)
        return nullptr;
    PyObject* m = PyModule_Create2(&base_def, 1013);
    if (m) {
        Py_INCREF(conn);
        if (PyModule_AddObject(m, "ClientConnection", reinterpret_cast<PyObject*>(conn)) < 0)
            Py_DECREF(conn);
    }
    return m;
}
