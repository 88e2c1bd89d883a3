// The client side of netlogon: the stubs, packers and unpackers, the method table and the
// interface table.
#include "librpc/gen_ndr/conventions/client.h"
#include "librpc/gen_ndr/netlogon/netlogon.h"

namespace {

NETLOGON_OPERATIONS(KELTA_CLIENT_FUNCTIONS)
const kelta::Type* const operations[] = {NETLOGON_OPERATIONS(KELTA_OPERATION_DESC)};

} // namespace

#define KELTA_ROW(T) KELTA_METHOD_ROW(T, ndr_table_netlogon)
const PyNdrRpcMethodDef py_ndr_netlogon_methods[] = {NETLOGON_OPERATIONS(KELTA_ROW){}};
#undef KELTA_ROW

const ndr_interface_table ndr_table_netlogon = {
    "netlogon",
    {{0x12345678, 0x1234, 0xabcd, {0xef, 0x00}, {0x01, 0x23, 0x45, 0x67, 0xcf, 0xfb}}, 1},
    49,
    kelta::interface_calls(operations, 49),
};
