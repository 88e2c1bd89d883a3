// The sibling modules: ordinary wrapper types of the records that Netlogon and dorvex embed,
// and kelta.dcerpc.base with the connection type that interface connections derive from.
#include "host/glue/connection.h"
#include "librpc/gen_ndr/conventions/module.h"
#include "librpc/gen_ndr/siblings/text_forms.h"

namespace {

using kelta::Base;
using kelta::TypeEntry;

#define KELTA_SIBLING(T, name) PyTypeObject T##_py = {};
#define KELTA_ENTRY(T, name) {&T##_desc, &T##_py, {name, nullptr}, Base::talloc},

#define MISC_TYPES(X)                                                                                        \
    X(GUID, "GUID")                                                                                          \
    X(ndr_syntax_id, "ndr_syntax_id")

#define SECURITY_TYPES(X)                                                                                    \
    X(dom_sid, "dom_sid")                                                                                    \
    X(sec_desc_buf, "sec_desc_buf")

#define IDMAP_TYPES(X) X(unixid, "unixid")

#define SAMR_TYPES(X)                                                                                        \
    X(samr_Password, "Password")                                                                             \
    X(samr_LogonHours, "LogonHours")                                                                         \
    X(samr_RidWithAttribute, "RidWithAttribute")                                                             \
    X(samr_RidWithAttributeArray, "RidWithAttributeArray")                                                   \
    X(samr_DomInfo1, "DomInfo1")

#define LSA_TYPES(X)                                                                                         \
    X(lsa_String, "String")                                                                                  \
    X(lsa_StringLarge, "StringLarge")                                                                        \
    X(lsa_BinaryString, "BinaryString")                                                                      \
    X(lsa_SidEntry, "SidEntry")                                                                              \
    X(lsa_SidArray, "SidArray")                                                                              \
    X(lsa_RefDomain, "RefDomain")                                                                            \
    X(lsa_RefDomainList, "RefDomainList")                                                                    \
    X(lsa_TransName, "TransName")                                                                            \
    X(lsa_TransNameArray, "TransNameArray")                                                                  \
    X(lsa_ForestTrustDomain, "ForestTrustDomain")                                                            \
    X(lsa_ForestTrustBytes, "ForestTrustBytes")                                                              \
    X(lsa_ForestTrustData, "ForestTrustData")                                                                \
    X(lsa_ForestTrustRecord, "ForestTrustRecord")                                                            \
    X(lsa_ForestTrustEntry, "ForestTrustEntry")                                                              \
    X(lsa_ForestTrustInformation, "ForestTrustInformation")

MISC_TYPES(KELTA_SIBLING)
SECURITY_TYPES(KELTA_SIBLING)
IDMAP_TYPES(KELTA_SIBLING)
SAMR_TYPES(KELTA_SIBLING)
LSA_TYPES(KELTA_SIBLING)

const TypeEntry misc_types[] = {MISC_TYPES(KELTA_ENTRY)};
const TypeEntry security_types[] = {SECURITY_TYPES(KELTA_ENTRY)};
const TypeEntry idmap_types[] = {IDMAP_TYPES(KELTA_ENTRY)};
const TypeEntry samr_types[] = {SAMR_TYPES(KELTA_ENTRY)};
const TypeEntry lsa_types[] = {LSA_TYPES(KELTA_ENTRY)};

const char* const talloc_only[] = {"talloc"};
const char* const lsa_imports[] = {"talloc", "kelta.dcerpc.security"}; // lsa records hold SIDs

PyMethodDef no_methods[] = {{nullptr, nullptr, 0, nullptr}};

template <size_t N>
PyObject* start(PyModuleDef* def, const char* const* imports, int n_imports, const TypeEntry (&types)[N],
                void (*prepare)() = nullptr) {
    const kelta::ModuleMakeup makeup = {def, imports, n_imports, nullptr, 0,  types, int(N), nullptr,
                                        0,   nullptr, nullptr,   0,       -1, -1,    prepare};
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
    return start(&misc_def, talloc_only, 1, misc_types, [] { kelta::add_guid_forms(&GUID_py); });
}
PyMODINIT_FUNC PyInit_security(void) {
    return start(&security_def, talloc_only, 1, security_types, [] { kelta::add_sid_forms(&dom_sid_py); });
}
PyMODINIT_FUNC PyInit_idmap(void) {
    return start(&idmap_def, talloc_only, 1, idmap_types);
}
PyMODINIT_FUNC PyInit_samr(void) {
    return start(&samr_def, talloc_only, 1, samr_types);
}
PyMODINIT_FUNC PyInit_lsa(void) {
    return start(&lsa_def, lsa_imports, 2, lsa_types,
                 [] { kelta::add_string_forms(&lsa_String_py, &lsa_StringLarge_py); });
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
