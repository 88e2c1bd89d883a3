// The client side of netlogon: the stubs, packers and unpackers, the method table and the
// interface table.
#include "librpc/gen_ndr/conventions/client.h"
#include "librpc/gen_ndr/netlogon/netlogon.h"

namespace {

NETLOGON_OPERATIONS(KELTA_CLIENT_FUNCTIONS)
constexpr kelta::NumberedCall operations[] = {NETLOGON_OPERATIONS(KELTA_NUMBERED_CALL)};
constexpr auto calls = kelta::calls_by_number<operations>();

} // namespace

#define KELTA_ROW(T) KELTA_METHOD_ROW(T, ndr_table_netlogon)
const PyNdrRpcMethodDef py_ndr_netlogon_methods[] = {NETLOGON_OPERATIONS(KELTA_ROW){}};
#undef KELTA_ROW

constinit const ndr_interface_table ndr_table_netlogon = {
    "netlogon",
    {{0x12345678, 0x1234, 0xabcd, {0xef, 0x00}, {0x01, 0x23, 0x45, 0x67, 0xcf, 0xfb}}, 1},
    uint32_t(calls.size()),
    calls.data(),
};
