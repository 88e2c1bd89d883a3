// The client side of dorvex: the stubs, packers and unpackers, the method table and the
// interface table. Stubs, packers and unpackers bear the record name; the methods and their
// doc strings bear the Python name.
#include "librpc/gen_ndr/conventions/client.h"
#include "librpc/gen_ndr/dorvex/dorvex.h"

namespace {

DORVEX_OPERATIONS(KELTA_CLIENT_FUNCTIONS)
constexpr kelta::NumberedCall operations[] = {DORVEX_OPERATIONS(KELTA_NUMBERED_CALL)};
constexpr auto calls = kelta::calls_by_number<operations>();

} // namespace

#define KELTA_ROW(T) KELTA_METHOD_ROW(T, ndr_table_dorvex)
const PyNdrRpcMethodDef py_ndr_dorvex_methods[] = {DORVEX_OPERATIONS(KELTA_ROW){}};
#undef KELTA_ROW

constinit const ndr_interface_table ndr_table_dorvex = {
    "dorvex",
    {{0x9eeb4129, 0x94e2, 0x4430, {0xa3, 0xe1}, {0x82, 0x6e, 0x6a, 0xf0, 0xf4, 0x47}}, 1},
    uint32_t(calls.size()),
    calls.data(),
};
