// The netlogon module's entry point.
#include "librpc/gen_ndr/conventions/client.h"
#include "librpc/gen_ndr/conventions/ndr_methods.h"
#include "librpc/gen_ndr/netlogon/netlogon.h"

PyTypeObject* BaseObject_Type;
PyTypeObject* lsa_String_Type;
PyTypeObject* samr_Password_Type;
PyTypeObject* samr_RidWithAttributeArray_Type;
PyTypeObject* lsa_StringLarge_Type;
PyTypeObject* dom_sid_Type;
PyTypeObject* samr_LogonHours_Type;
PyTypeObject* lsa_BinaryString_Type;
PyTypeObject* sec_desc_buf_Type;
PyTypeObject* lsa_SidArray_Type;
PyTypeObject* GUID_Type;
PyTypeObject* lsa_ForestTrustInformation_Type;
PyTypeObject* ClientConnection_Type;
PyTypeObject* ndr_syntax_id_Type;

namespace {

enum { MISC, LSA, SAMR, SECURITY, TALLOC, BASE };
const char* const imports[] = {"kelta.dcerpc.misc",     "kelta.dcerpc.lsa", "kelta.dcerpc.samr",
                               "kelta.dcerpc.security", "talloc",           "kelta.dcerpc.base"};

using kelta::Base;
const kelta::Fetch fetches[] = {
    {TALLOC, "BaseObject", &BaseObject_Type, nullptr, Base::talloc},
    {LSA, "String", &lsa_String_Type, &lsa_String_desc},
    {SAMR, "Password", &samr_Password_Type, &samr_Password_desc},
    {SAMR, "RidWithAttributeArray", &samr_RidWithAttributeArray_Type, &samr_RidWithAttributeArray_desc},
    {LSA, "StringLarge", &lsa_StringLarge_Type, &lsa_StringLarge_desc},
    {SECURITY, "dom_sid", &dom_sid_Type, &dom_sid_desc},
    {SAMR, "LogonHours", &samr_LogonHours_Type, &samr_LogonHours_desc},
    {LSA, "BinaryString", &lsa_BinaryString_Type, &lsa_BinaryString_desc},
    {SECURITY, "sec_desc_buf", &sec_desc_buf_Type, &sec_desc_buf_desc},
    {LSA, "SidArray", &lsa_SidArray_Type, &lsa_SidArray_desc},
    {MISC, "GUID", &GUID_Type, &GUID_desc},
    {LSA, "ForestTrustInformation", &lsa_ForestTrustInformation_Type, &lsa_ForestTrustInformation_desc},
    {BASE, "ClientConnection", &ClientConnection_Type, nullptr, Base::connection},
    {MISC, "ndr_syntax_id", &ndr_syntax_id_Type, &ndr_syntax_id_desc, Base::syntax},
};

PyObject* interface_netlogon_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return py_dcerpc_interface_init_helper(type, args, kwargs, &ndr_table_netlogon);
}

PyObject* syntax_netlogon_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return py_dcerpc_syntax_init_helper(type, args, kwargs, &ndr_table_netlogon.syntax_id);
}

PyMethodDef netlogon_methods[] = {{nullptr, nullptr, 0, nullptr}};

PyModuleDef moduledef = {PyModuleDef_HEAD_INIT,
                         "netlogon",
                         "netlogon DCE/RPC",
                         -1,
                         netlogon_methods,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr};

} // namespace

PyTypeObject netlogon_InterfaceType = {};
PyTypeObject netlogon_SyntaxType = {};

PyMODINIT_FUNC PyInit_netlogon(void) {
    static const kelta::ClientTypes client = {
        .name = "netlogon.netlogon",
        .doc =
            "netlogon(binding, lp_ctx=None, credentials=None) -> connection\n\nbinding should be a DCE/RPC "
            "binding string (for example: ncacn_ip_tcp:127.0.0.1)\nlp_ctx should be a path to a kelta.conf "
            "file or a param.LoadParm object\ncredentials should be a credentials.Credentials object.\n\n",
        .make = interface_netlogon_new,
        .syntax_name = "netlogon.netlogon_abstract_syntax",
        .syntax_doc = "netlogon_abstract_syntax()\n",
        .make_syntax = syntax_netlogon_new,
        .methods = py_ndr_netlogon_methods,
    };
    static const kelta::ModuleMakeup makeup = {
        .def = &moduledef,
        .imports = imports,
        .fetches = fetches,
        .types = {netlogon_types, size_t(netlogon_type_count)},
        .constants = {netlogon_constants, size_t(netlogon_constant_count)},
        .client = &client,
    };
    kelta::register_interface("netlogon", &ndr_table_netlogon);
    return kelta::start_module(makeup);
}
