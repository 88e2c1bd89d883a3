// The client side of dorvex: one entry an operation, and the interface table. Stubs,
// packers and unpackers bear the record name; the methods and their doc strings bear the
// Python name.
#include "librpc/gen_ndr/conventions/client.h"
#include "librpc/gen_ndr/dorvex/dorvex.h"

namespace {

constexpr uint32_t kCalls = 32;
DORVEX_OPERATIONS(KELTA_CLIENT_FUNCTIONS)
const kelta::ClientOperation operations[] = {DORVEX_OPERATIONS(KELTA_CLIENT_OPERATION)};

} // namespace

const PyNdrRpcMethodDef* py_ndr_dorvex_methods() {
    return kelta::method_rows(operations, &ndr_table_dorvex);
}

const ndr_interface_table ndr_table_dorvex = {
    "dorvex",
    {{0x9eeb4129, 0x94e2, 0x4430, {0xa3, 0xe1}, {0x82, 0x6e, 0x6a, 0xf0, 0xf4, 0x47}}, 1},
    kCalls,
    kelta::interface_calls(operations, kCalls),
};
