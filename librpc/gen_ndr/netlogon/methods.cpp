// The client side of netlogon: one entry an operation, and the interface table.
#include "librpc/gen_ndr/conventions/client.h"
#include "librpc/gen_ndr/netlogon/netlogon.h"

namespace {

NETLOGON_OPERATIONS(KELTA_CLIENT_FUNCTIONS)
const kelta::ClientOperation operations[] = {NETLOGON_OPERATIONS(KELTA_CLIENT_OPERATION)};

} // namespace

const PyNdrRpcMethodDef* py_ndr_netlogon_methods() {
    return kelta::method_rows(operations, &ndr_table_netlogon);
}

const ndr_interface_table ndr_table_netlogon = {
    "netlogon",
    {{0x12345678, 0x1234, 0xabcd, {0xef, 0x00}, {0x01, 0x23, 0x45, 0x67, 0xcf, 0xfb}}, 1},
    49,
    kelta::interface_calls(operations, 49),
};
