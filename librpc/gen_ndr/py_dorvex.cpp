// The dorvex module's entry point. Eight of its nineteen imported types come from the
// netlogon module, which must therefore import first; no code of either calls the other.
#include "librpc/gen_ndr/conventions/client.h"
#include "librpc/gen_ndr/conventions/ndr_methods.h"
#include "librpc/gen_ndr/dorvex/dorvex.h"

namespace {

// The module's own pointers: the netlogon module keeps separate ones of the same names.
PyTypeObject* unixid_Type;
PyTypeObject* BaseObject_Type;
PyTypeObject* dom_sid_Type;
PyTypeObject* netr_Validation_Type;
PyTypeObject* lsa_SidArray_Type;
PyTypeObject* lsa_RefDomainList_Type;
PyTypeObject* lsa_TransNameArray_Type;
PyTypeObject* GUID_Type;
PyTypeObject* netr_DsRGetDCNameInfo_Type;
PyTypeObject* netr_DomainTrustList_Type;
PyTypeObject* samr_DomInfo1_Type;
PyTypeObject* netr_LogonLevel_Type;
PyTypeObject* NL_DNS_NAME_INFO_ARRAY_Type;
PyTypeObject* netr_CONTROL_DATA_INFORMATION_Type;
PyTypeObject* netr_CONTROL_QUERY_INFORMATION_Type;
PyTypeObject* lsa_ForestTrustInformation_Type;
PyTypeObject* netr_SendToSamBase_Type;
PyTypeObject* ClientConnection_Type;
PyTypeObject* ndr_syntax_id_Type;

enum { LSA, NETLOGON, SAMR, MISC, SECURITY, IDMAP, TALLOC, BASE };
const char* const imports[] = {"kelta.dcerpc.lsa",
                               "kelta.dcerpc.netlogon",
                               "kelta.dcerpc.samr",
                               "kelta.dcerpc.misc",
                               "kelta.dcerpc.security",
                               "kelta.dcerpc.idmap",
                               "talloc",
                               "kelta.dcerpc.base"};

using kelta::Base;
const kelta::Fetch fetches[] = {
    {IDMAP, "unixid", &unixid_Type, &unixid_desc},
    {TALLOC, "BaseObject", &BaseObject_Type, nullptr, Base::talloc},
    {SECURITY, "dom_sid", &dom_sid_Type, &dom_sid_desc},
    {NETLOGON, "netr_Validation", &netr_Validation_Type, &netr_Validation_desc},
    {LSA, "SidArray", &lsa_SidArray_Type, &lsa_SidArray_desc},
    {LSA, "RefDomainList", &lsa_RefDomainList_Type, &lsa_RefDomainList_desc},
    {LSA, "TransNameArray", &lsa_TransNameArray_Type, &lsa_TransNameArray_desc},
    {MISC, "GUID", &GUID_Type, &GUID_desc},
    {NETLOGON, "netr_DsRGetDCNameInfo", &netr_DsRGetDCNameInfo_Type, &netr_DsRGetDCNameInfo_desc},
    {NETLOGON, "netr_DomainTrustList", &netr_DomainTrustList_Type, &netr_DomainTrustList_desc},
    {SAMR, "DomInfo1", &samr_DomInfo1_Type, &samr_DomInfo1_desc},
    {NETLOGON, "netr_LogonLevel", &netr_LogonLevel_Type, &netr_LogonLevel_desc},
    {NETLOGON, "NL_DNS_NAME_INFO_ARRAY", &NL_DNS_NAME_INFO_ARRAY_Type, &NL_DNS_NAME_INFO_ARRAY_desc},
    {NETLOGON, "netr_CONTROL_DATA_INFORMATION", &netr_CONTROL_DATA_INFORMATION_Type,
     &netr_CONTROL_DATA_INFORMATION_desc},
    {NETLOGON, "netr_CONTROL_QUERY_INFORMATION", &netr_CONTROL_QUERY_INFORMATION_Type,
     &netr_CONTROL_QUERY_INFORMATION_desc},
    {LSA, "ForestTrustInformation", &lsa_ForestTrustInformation_Type, &lsa_ForestTrustInformation_desc},
    {NETLOGON, "netr_SendToSamBase", &netr_SendToSamBase_Type, &netr_SendToSamBase_desc},
    {BASE, "ClientConnection", &ClientConnection_Type, nullptr, Base::connection},
    {MISC, "ndr_syntax_id", &ndr_syntax_id_Type, &ndr_syntax_id_desc, Base::syntax},
};

PyObject* interface_dorvex_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return py_dcerpc_interface_init_helper(type, args, kwargs, &ndr_table_dorvex);
}

PyObject* syntax_dorvex_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return py_dcerpc_syntax_init_helper(type, args, kwargs, &ndr_table_dorvex.syntax_id);
}

PyMethodDef dorvex_methods[] = {{nullptr, nullptr, 0, nullptr}};

PyModuleDef moduledef = {PyModuleDef_HEAD_INIT,
                         "dorvex",
                         "dorvex DCE/RPC",
                         -1,
                         dorvex_methods,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr};

} // namespace

PyTypeObject dorvex_InterfaceType = {};
PyTypeObject dorvex_SyntaxType = {};

PyMODINIT_FUNC PyInit_dorvex(void) {
    static const kelta::ClientTypes client = {
        .name = "dorvex.dorvex",
        .doc =
            "dorvex(binding, lp_ctx=None, credentials=None) -> connection\n\nbinding should be a DCE/RPC "
            "binding string (for example: ncacn_ip_tcp:127.0.0.1)\nlp_ctx should be a path to a kelta.conf "
            "file or a param.LoadParm object\ncredentials should be a credentials.Credentials object.\n\n"
            "dorvex parent-child protocol",
        .make = interface_dorvex_new,
        .syntax_name = "dorvex.dorvex_abstract_syntax",
        .syntax_doc = "dorvex_abstract_syntax()\ndorvex parent-child protocol",
        .make_syntax = syntax_dorvex_new,
        .methods = py_ndr_dorvex_methods,
    };
    static const kelta::ModuleMakeup makeup = {
        .def = &moduledef,
        .imports = imports,
        .fetches = fetches,
        .types = {dorvex_types, size_t(dorvex_type_count)},
        .constants = {dorvex_constants, size_t(dorvex_constant_count)},
        .client = &client,
    };
    kelta::register_interface("dorvex", &ndr_table_dorvex);
    return kelta::start_module(makeup);
}
